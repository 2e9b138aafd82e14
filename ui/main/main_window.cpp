#include "ui/main/main_window.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include "ui/main/clipboard_watcher.h"
#include "ui/main/grid_model.h"
#include "ui/main/halo_label.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"
#include "ui/maker_info.h"
#include "ui/platform/guard.h"
#include "ui/platform/platform.h"
#include "ui/text_boundary.h"

namespace zolvik::ui {

namespace {

// Sizes are in pixels, not points, so the window looks the same at any screen resolution:
// 8 points at 96 pixels per inch are 11 pixels, 6 points are 8.
constexpr int kEightPoints = 11;
constexpr int kSixPoints = 8;
constexpr int kEditHeight = 19;
constexpr int kLabelHeight = 13;

QFont InterfaceFont(bool bold = false) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setFamilies({QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kEightPoints);
  font.setBold(bold);
  return font;
}

// The word font draws the YUSCII codes as Serbian letters; it is registered from the program's
// folder at start-up (without it Qt substitutes a font and the codes show as ASCII).
QFont WordFont(int pixel_size) {
  QFont font(QStringLiteral("YUHelv"));
  font.setPixelSize(pixel_size);
  font.setBold(true);
  return font;
}

void SetPixelSize(QWidget* widget, int pixel_size) {
  QFont font = widget->font();
  font.setPixelSize(pixel_size);
  widget->setFont(font);
}

QLabel* Picture(QWidget* parent, const QString& resource, const QRect& place, bool stretch) {
  auto* label = new QLabel(parent);
  label->setGeometry(place);
  QPixmap pixmap(resource);
  // A missing picture leaves an empty place; nothing depends on what it shows.
  if (!pixmap.isNull()) label->setPixmap(pixmap);
  label->setScaledContents(stretch);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

TfMain::TfMain(Platform& platform, WordTables& tables, QWidget* parent)
    : QWidget(parent),
      dsZolvik(tables.mainTable()),
      dsUserDB(tables.userTable()),
      platform_(platform),
      tables_(tables) {
  setWindowTitle(QStringLiteral("Zolvik V2.0  - ") + QString::fromLatin1(kWebPageUrl));
  setFont(InterfaceFont());
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  resize(273, 280);

  // The designed border, so the window is first shown, and framed, as it will stay.
  platform_.setBorderStyle(this, BorderStyle::kSizeableToolWindow);
  BuildControls();
  BuildMenu();
  BindCommandKeys();
  ApplyWidthLimits();

  DataSource1 = new GridModel(this);
  DBGrid1->setGridModel(DataSource1);
  DataSource1->attach(&dsZolvik);

  clipboard_watcher_ = new ClipboardWatcher(
      platform_, [this] { return ClipboardWatcherOn(); },
      [this](const std::string& text, const QString& copied) { TakeCopiedText(text, copied); },
      this);
  Timer1 = clipboard_watcher_->trigger();
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  clipboard_watcher_->start();
}

TfMain::~TfMain() {
  // The grid model, a child destroyed later, stops listening to the table now: the table outlives
  // the window.
  if (DataSource1 != nullptr) DataSource1->attach(nullptr);
}

void TfMain::BuildControls() {
  // Created in drawing order: later controls lie above earlier ones.
  Image2 = Picture(this, QStringLiteral(":/pictures/banner.jpg"), QRect(0, -2, 273, 100), false);

  const QFont label_font = InterfaceFont(true);
  // The captions lie on the banner; their halo keeps them readable in yellow and in the blue
  // of the one-field highlight alike.
  auto make_label = [&](const QString& caption, const QRect& place) {
    auto* label = new HaloLabel(caption, this);
    label->setFont(label_font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    label->setGeometry(place);
    return label;
  };
  Label1 = make_label(QStringLiteral("Engleski"), QRect(40, 3, 49, kLabelHeight));
  Image1 = Picture(this, QStringLiteral(":/pictures/icon.png"), QRect(3, 4, 38, 37), true);
  Label2 = make_label(QStringLiteral("Srpski"), QRect(40, 40, 36, kLabelHeight));
  FitLabel(Label1);
  FitLabel(Label2);

  auto make_button = [&](const QString& caption, const QString& hint, int left) {
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 0, 17, 17);
    return button;
  };
  sbAdd = make_button(QStringLiteral("A"), QStringLiteral("Add words"), 168);
  sbEdit = make_button(QStringLiteral("E"), QStringLiteral("Edit words"), 184);
  sbTop = make_button(QStringLiteral("T"), QStringLiteral("Alway on top (on/off)"), 200);
  sbOpt = make_button(QStringLiteral("O"), QStringLiteral("Options"), 216);
  sbInfo = make_button(QStringLiteral("I"), QStringLiteral("Info"), 232);
  sbMin = make_button(QStringLiteral("M"), QStringLiteral("Minimize"), 248);

  Image3 = Picture(this, QStringLiteral(":/pictures/small.png"), QRect(0, 0, 20, 20), false);
  Image3->setToolTip(QStringLiteral("Zolvik V2.0 - ") + QString::fromLatin1(kMakerName) +
                     QStringLiteral(" - ") + QString::fromLatin1(kWebPageUrl));
  Image3->hide();

  auto make_edit = [&](const QRect& place) {
    auto* edit = new WordEdit(this);
    edit->setFont(WordFont(kEightPoints));
    edit->setGeometry(place);
    return edit;
  };
  Edit1 = make_edit(QRect(40, 19, 225, 22));
  Edit2 = make_edit(QRect(40, 53, 225, 22));

  DBGrid1 = new WordGrid(this);
  DBGrid1->setGeometry(0, 93, 273, 193);
  DBGrid1->setFont(WordFont(kEightPoints));
  DBGrid1->horizontalHeader()->setFont(InterfaceFont());
  DBGrid1->setWordColumnWidth(0, 64);
  DBGrid1->setWordColumnWidth(1, 64);
  grid_bottom_gap_ = Height() - (DBGrid1->y() + DBGrid1->height());

  Edit3 = make_edit(QRect(20, 0, 29, 22));
  Edit3->hide();
  Edit4 = make_edit(QRect(120, 0, 17, 22));
  Edit4->hide();

  setTabOrder(Edit1, Edit3);
  setTabOrder(Edit3, Edit2);
  setTabOrder(Edit2, DBGrid1);
  setTabOrder(DBGrid1, Edit4);

  // Wiring: every handler runs through the guard.
  auto key_filter = [this](void (TfMain::*handler)(char&)) {
    return [this, handler](char& key) {
      return RunGuarded(platform_, [this, handler, &key] { (this->*handler)(key); });
    };
  };
  Edit1->setKeyFilter(key_filter(&TfMain::Edit1KeyPress));
  Edit2->setKeyFilter(key_filter(&TfMain::Edit2KeyPress));
  Edit3->setKeyFilter(key_filter(&TfMain::Edit3KeyPress));

  auto click = [this](QToolButton* button, void (TfMain::*handler)()) {
    connect(button, &QToolButton::clicked, this,
            Guarded(platform_, [this, handler] { (this->*handler)(); }));
  };
  click(sbAdd, &TfMain::sbAddClick);
  click(sbEdit, &TfMain::sbEditClick);
  click(sbTop, &TfMain::sbTopClick);
  click(sbOpt, &TfMain::sbOptClick);
  click(sbInfo, &TfMain::sbInfoClick);
  click(sbMin, &TfMain::sbMinClick);

  DBGrid1->onEmptyPress = Guarded(platform_, [this] { DBGrid1MouseDown(); });
  DBGrid1->onMove = [this](int x) { RunGuarded(platform_, [this, x] { DBGrid1MouseMove(x); }); };
  DBGrid1->onRelease = Guarded(platform_, [this] { DBGrid1MouseUp(); });
  DBGrid1->onDoubleClick = Guarded(platform_, [this] { DBGrid1DblClick(); });
  DBGrid1->onDeleteRequested = Guarded(platform_, [this] { DBGrid1DeleteRequested(); });
  DBGrid1->onMenuRequested = Guarded(platform_, [this] { OpenMenuFromKeyboard(); });

  // The form's surfaces report their mouse to the window; the edits and the grid keep theirs.
  for (QWidget* surface : std::initializer_list<QWidget*>{Image1, Image2, Image3, Label1, Label2,
                                                           sbAdd, sbEdit, sbTop, sbOpt, sbInfo,
                                                           sbMin}) {
    surface->installEventFilter(this);
  }
}

void TfMain::BuildMenu() {
  PopupMenu1 = new QMenu(this);
  auto command = [this](QMenu* menu, const QString& caption, void (TfMain::*handler)(),
                        bool checkable = false) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, action, handler](bool checked) {
      // Qt flips a check mark before the command runs; here the commands set their own marks.
      if (action->isCheckable()) action->setChecked(!checked);
      RunGuarded(platform_, [this, handler] { (this->*handler)(); });
    });
    return action;
  };
  Copy1 = command(PopupMenu1, QStringLiteral("&Copy"), &TfMain::Copy1Click);
  PopupMenu1->addSeparator();
  AddWord1 = command(PopupMenu1, QStringLiteral("&Add word"), &TfMain::AddWord1Click);
  EditMenu = command(PopupMenu1, QStringLiteral("&Edit word"), &TfMain::EditMenuClick);
  PopupMenu1->addSeparator();
  translatedirection1 = PopupMenu1->addMenu(QStringLiteral("Translate direction"));
  EnglishtoSerbian1 = command(translatedirection1, QStringLiteral("English to Serbian"),
                              &TfMain::EnglishtoSerbian1Click, true);
  SerbianToEnglish1 = command(translatedirection1, QStringLiteral("Serbian To English"),
                              &TfMain::SerbianToEnglish1Click, true);
  Mode1 = PopupMenu1->addMenu(QStringLiteral("Mode"));
  Normalmode1 = command(Mode1, QStringLiteral("Dva polja"), &TfMain::Normalmode1Click, true);
  Jednopolje1 = command(Mode1, QStringLiteral("Jedno polje"), &TfMain::Jednopolje1Click, true);
  Litemode1 = command(Mode1, QStringLiteral("Lite mode"), &TfMain::Litemode1Click, true);
  Line1 = command(Mode1, QStringLiteral("Line mode"), &TfMain::Line1Click, true);
  Alwayontop1 = command(PopupMenu1, QStringLiteral("Alway on &top"), &TfMain::Alwayontop1Click,
                        true);
  // A group of one that may be empty: the check mark shows as a radio dot.
  auto* on_top_group = new QActionGroup(this);
  on_top_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  on_top_group->addAction(Alwayontop1);
  Options1 = command(PopupMenu1, QStringLiteral("&Options"), &TfMain::Options1Click);
  PopupMenu1->addSeparator();
  About1 = command(PopupMenu1, QStringLiteral("About"), &TfMain::About1Click);
  PopupMenu1->addSeparator();
  Exit1 = command(PopupMenu1, QStringLiteral("E&xit"), &TfMain::Exit1Click);
}

void TfMain::OpenMenuAtCursor() { PopupMenu1->popup(platform_.cursorPos()); }

void TfMain::FitLabel(QLabel* label) {
  // Labels size themselves to their caption, as designed labels do.
  label->resize(std::max(1, label->sizeHint().width()), kLabelHeight);
}

void TfMain::SetLabel1Caption(const QString& caption) {
  Label1->setText(caption);
  FitLabel(Label1);
}

// --- FormShow --------------------------------------------------------------------------------

void TfMain::FormShow() {
  for (WordEdit* edit : {Edit1, Edit2, Edit3, Edit4}) {
    edit->resize(edit->width(), kEditHeight);
  }
  for (WordEdit* edit : {Edit1, Edit2, Edit3, Edit4}) SetPixelSize(edit, kEightPoints);
  SetPixelSize(DBGrid1, kSixPoints);
}

void TfMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A restore from the taskbar is not a showing of the window.
  if (!event->spontaneous()) RunGuarded(platform_, [this] { FormShow(); });
}

void TfMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FollowAnchors();
}

bool TfMain::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && Label1 != nullptr) {
    // A caption changed somewhere: the labels follow their texts.
    FitLabel(Label1);
    FitLabel(Label2);
  }
  return QWidget::event(event);
}

void TfMain::FollowAnchors() {
  // The grid is anchored to the bottom edge: its height follows the window's.
  if (DBGrid1 == nullptr) return;
  const int grid_height = Height() - grid_bottom_gap_ - DBGrid1->y();
  if (grid_height != DBGrid1->height()) DBGrid1->resize(DBGrid1->width(), grid_height);
}

void TfMain::SetGridTopAndHeight(int top, int height_value) {
  DBGrid1->move(DBGrid1->x(), top);
  DBGrid1->resize(DBGrid1->width(), height_value);
  grid_bottom_gap_ = Height() - (top + height_value);
}

// --- mouse on the form's surfaces ------------------------------------------------------------

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->parentWidget() != this) return QWidget::eventFilter(watched, event);
  const bool drags = widget == Image1 || widget == Image2 || widget == Image3 || widget == Label1;
  const bool is_button = qobject_cast<QToolButton*>(widget) != nullptr;

  if (widget == Label1 && event->type() == QEvent::Enter) {
    RunGuarded(platform_, [this] { Label1MouseEnter(); });
    return false;
  }
  if (widget == Label1 && event->type() == QEvent::Leave) {
    RunGuarded(platform_, [this] { Label1MouseLeave(); });
    return false;
  }
  if (event->type() == QEvent::ContextMenu) return true;  // opened on the release instead

  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (is_button && mouse->button() != Qt::RightButton) return false;  // a click
      // Only a single press arms a click: the release that ends a double-click is no click.
      click_armed_ = event->type() == QEvent::MouseButtonPress &&
                     mouse->button() == Qt::LeftButton;
      if (drags) RunGuarded(platform_, [this] { FormMouseDown(); });
      return true;
    }
    case QEvent::MouseMove:
      if (is_button) return false;
      if (drags) RunGuarded(platform_, [this] { FormMouseMove(); });
      return true;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (is_button && mouse->button() != Qt::RightButton) return false;
      if (drags) RunGuarded(platform_, [this] { FormMouseUp(); });
      const bool inside = click_armed_ && widget->rect().contains(mouse->position().toPoint());
      click_armed_ = false;
      if (mouse->button() == Qt::RightButton) {
        OpenMenuAtCursor();
      } else if (mouse->button() == Qt::LeftButton && inside && widget == Label1) {
        RunGuarded(platform_, [this] { Label1Click(); });
      } else if (mouse->button() == Qt::LeftButton && inside && widget == Image3) {
        RunGuarded(platform_, [this] { Image3Click(); });
      }
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TfMain::mousePressEvent(QMouseEvent* event) {
  event->accept();
  RunGuarded(platform_, [this] { FormMouseDown(); });
}

void TfMain::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  RunGuarded(platform_, [this] { FormMouseMove(); });
}

void TfMain::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  RunGuarded(platform_, [this] { FormMouseUp(); });
  if (event->button() == Qt::RightButton) OpenMenuAtCursor();
}

void TfMain::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // The mouse opens the menu on the right button's release; the keyboard's menu key opens it now.
  if (event->reason() != QContextMenuEvent::Mouse) {
    RunGuarded(platform_, [this] { OpenMenuFromKeyboard(); });
  }
}

// --- outer bounds ----------------------------------------------------------------------------

int TfMain::Left() const { return platform_.outerBounds(this).x(); }
int TfMain::Top() const { return platform_.outerBounds(this).y(); }
int TfMain::Width() const { return platform_.outerBounds(this).width(); }
int TfMain::Height() const { return platform_.outerBounds(this).height(); }

int TfMain::ConstrainedWidth(int width) const {
  if (max_width_ > 0 && width > max_width_) return max_width_;
  if (min_width_ > 0 && width < min_width_) return min_width_;
  return width;
}

void TfMain::SetBounds(int left, int top, int width, int height_value) {
  platform_.setOuterBounds(this, QRect(left, top, ConstrainedWidth(width), height_value));
  FollowAnchors();
}

void TfMain::SetLeft(int left) {
  const QRect b = platform_.outerBounds(this);
  SetBounds(left, b.y(), b.width(), b.height());
}

void TfMain::SetTop(int top) {
  const QRect b = platform_.outerBounds(this);
  SetBounds(b.x(), top, b.width(), b.height());
}

void TfMain::SetWidth(int width) {
  const QRect b = platform_.outerBounds(this);
  SetBounds(b.x(), b.y(), width, b.height());
}

void TfMain::SetHeight(int height_value) {
  const QRect b = platform_.outerBounds(this);
  SetBounds(b.x(), b.y(), b.width(), height_value);
}

void TfMain::ApplyWidthLimits() {
  platform_.setWidthLimits(this, min_width_, max_width_);
  const int width_now = Width();
  if (ConstrainedWidth(width_now) != width_now) SetWidth(width_now);
}

void TfMain::SetMaxWidth(int w) {
  max_width_ = std::max(0, w);
  ApplyWidthLimits();
}

void TfMain::SetMinWidth(int w) {
  min_width_ = std::max(0, w);
  ApplyWidthLimits();
}

bool TfMain::StaysOnTop() const { return platform_.isStayOnTop(this); }

void TfMain::SetStaysOnTop(bool on) { platform_.setStayOnTop(this, on); }

// --- grid link and lookup --------------------------------------------------------------------

void TfMain::TranslateWord(std::string_view text, std::string_view direction) {
  // The lookup changes the view and moves the current entry several times; detached from the
  // start, the grid is rebuilt once, for the end result, instead of following every step (each
  // costs as much as showing the answer). A lookup that fails leaves the window as it would have:
  // the translations line emptied once the lookup got that far, and the grid attached again
  // unless the lookup had reached its scan, for which the grid is detached.
  const bool was_attached = GridAttached();
  detachGrid();
  try {
    zolvik::TranslateWord(dsZolvik, text, direction, lookup_);
  } catch (...) {
    if (lookup_.reached != LookupResult::Reached::kStart) ShowTranslations({});
    if (was_attached && lookup_.reached != LookupResult::Reached::kScan) attachGrid();
    throw;
  }
  ShowTranslations(lookup_.translations);
  if (lookup_.row >= 0) dsZolvik.moveToRow(lookup_.row);
  attachGrid();
}

void TfMain::detachGrid() { DataSource1->attach(nullptr); }

void TfMain::attachGrid() { DataSource1->attach(&dsZolvik); }

bool TfMain::GridAttached() const { return DataSource1->table() != nullptr; }

void TfMain::ShowTranslations(std::string_view stored) {
  if (stored.empty()) {
    Edit4->clear();
  } else {
    Edit4->setText(FromStored(stored));
  }
}

}  // namespace zolvik::ui
