#include <optional>
#include <string_view>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "core/word_schema.h"
#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"
#include "ui/platform/platform.h"

namespace zolvik::ui {

namespace {

// Half of a difference of two extents, a half going to the even neighbour (210.5 -> 210,
// 315.5 -> 316). Exact in integers, also for negative differences.
int HalfRoundedToEven(int difference) {
  int half = difference >> 1;  // floor
  if ((difference & 1) != 0 && (half & 1) != 0) ++half;
  return half;
}

}  // namespace

// What the four layouts differ in.
struct ModeLayout {
  const char* code;
  bool direction_menu;
  bool banner;         // Image1 and Image2
  bool small_picture;  // Image3
  BorderStyle border;
  bool forces_on_top;
  int max_width, min_width;
  bool edit1, edit2, edit3, edit4, label1, label2, grid, buttons;
  int grid_top;
};

namespace {

constexpr ModeLayout kMode2{"mode2", false, true, false, BorderStyle::kSizeableToolWindow, false,
                            282, 282, true, true, false, false, true, true, true, true, 77};
constexpr ModeLayout kMode1{"mode1", true, true, false, BorderStyle::kSizeableToolWindow, false,
                            282, 282, true, false, false, false, true, false, true, true, 44};
constexpr ModeLayout kLite{"lite", true, false, true, BorderStyle::kSizeableToolWindow, true,
                           282, 282, false, false, false, false, false, false, true, false, 0};
constexpr ModeLayout kLine{"line", true, false, true, BorderStyle::kNone, true,
                           0, 0, false, false, true, true, false, false, false, false, 50};

}  // namespace

// Steps shared by the mode switches; each switch runs them in this order with its own values.
namespace {

void CheckModeItem(TfMain& w, const QAction* on) {
  for (QAction* item : {w.Normalmode1, w.Jednopolje1, w.Litemode1, w.Line1}) {
    item->setChecked(item == on);
  }
}

void ShowPictures(TfMain& w, const ModeLayout& m) {
  w.Image1->setVisible(m.banner);
  w.Image2->setVisible(m.banner);
  w.Image3->setVisible(m.small_picture);
}

void ShowControls(TfMain& w, const ModeLayout& m) {
  w.Edit1->setVisible(m.edit1);
  w.Edit2->setVisible(m.edit2);
  w.Edit3->setVisible(m.edit3);
  w.Edit4->setVisible(m.edit4);
  w.Label1->setVisible(m.label1);
  w.Label2->setVisible(m.label2);
  w.DBGrid1->setVisible(m.grid);
  // The clipboard layout also ticks the menu's stay-on-top item (the window is on top there).
  if (std::string_view(m.code) == "lite") w.Alwayontop1->setChecked(true);
  for (QToolButton* b : {w.sbTop, w.sbOpt, w.sbMin, w.sbAdd, w.sbEdit, w.sbInfo}) {
    b->setVisible(m.buttons);
  }
}

}  // namespace

namespace {

const ModeLayout* LayoutOf(std::string_view code) {
  for (const ModeLayout* m : {&kMode2, &kMode1, &kLite, &kLine}) {
    if (code == m->code) return m;
  }
  return nullptr;
}

}  // namespace

std::optional<QRect> TfMain::ModeDefaultBounds(std::string_view code) const {
  const ModeLayout* m = LayoutOf(code);
  if (m == nullptr) return std::nullopt;
  // Only the work area's extents count; its origin is not added.
  const QRect area = platform_.workArea();
  if (code == "line") {
    const int strip = Edit1->height();
    return QRect(0, area.height() - strip, area.width(), strip);
  }
  // The work area's width, held by the mode's width limits (282 on any screen).
  const int width = m->max_width > 0 && area.width() > m->max_width   ? m->max_width
                    : m->min_width > 0 && area.width() < m->min_width ? m->min_width
                                                                      : area.width();
  const int height_value = code == "lite" ? 107 : 317;
  return QRect(HalfRoundedToEven(area.width() - width),
               HalfRoundedToEven(area.height() - height_value), width, height_value);
}

void TfMain::PlaceCentred(const QRect& place) {
  if (!PlaceOnModeChange) return;
  SetWidth(place.width());
  SetHeight(place.height());
  SetTop(place.y());
  SetLeft(place.x());
}

void TfMain::Normalmode1Click() { ApplyMode(kMode2); }
void TfMain::Jednopolje1Click() { ApplyMode(kMode1); }
void TfMain::Litemode1Click() { ApplyMode(kLite); }
void TfMain::Line1Click() { ApplyMode(kLine); }

void TfMain::ApplyMode(const ModeLayout& m) {
  const std::string_view code = m.code;
  QAction* item = code == "mode2"   ? Normalmode1
                  : code == "mode1" ? Jednopolje1
                  : code == "lite"  ? Litemode1
                                    : Line1;
  CheckModeItem(*this, item);                                      // 1
  translatedirection1->menuAction()->setVisible(m.direction_menu);  // 2
  ShowPictures(*this, m);                                           // 3
  platform_.setBorderStyle(this, m.border);                         // 4
  if (m.forces_on_top) SetStaysOnTop(true);
  SetMaxWidth(m.max_width);                                         // 5
  SetMinWidth(m.min_width);
  const QRect place = *ModeDefaultBounds(code);                    // 6
  if (code == "line") {
    SetWidth(place.width());
    SetHeight(place.height());
    if (PlaceOnModeChange) {
      SetTop(place.y());
      SetLeft(place.x());
    }
  } else {
    PlaceCentred(place);
  }
  Edit3->resize(100, Edit3->height());                              // 7
  Edit4->resize(Width() - 126, Edit4->height());
  Edit4->move(122, Edit4->y());
  QWidget* const focused = focusWidget();
  ShowControls(*this, m);                                           // 8
  // Hiding the focused control hands the focus down the tab order to whatever is still shown at
  // that moment (from "mode2" to "line" that is the translations line); it goes where a fresh
  // showing of the layout puts it instead.
  if (focused != nullptr && !focused->isVisibleTo(this)) FocusFirstControl();
  if (code == "lite") {                                             // 9
    SetGridTopAndHeight(0, PlaceOnModeChange ? 83 : Height());
  } else {
    SetGridTopAndHeight(m.grid_top, code == "mode2" ? 218 : code == "mode1" ? 250 : 340);
  }
  if (code == "line") dsZolvik.selectOrder(kEnglishOrder);          // 10
  DictMode = code;                                                  // 11
  if (code == "mode2") {                                            // 12
    if (Lenguage == "English") ApplyEnglishCaptions();
    if (Lenguage == "Serbian") ApplySerbianCaptions();
  } else if (code == "mode1") {
    const char* caption = nullptr;
    if (Lenguage == "Serbian" && TranslateDirection == "E>S") caption = "Engleski -> Srpski";
    if (Lenguage == "Serbian" && TranslateDirection == "S>E") caption = "Srpski -> Engleski";
    if (Lenguage == "English" && TranslateDirection == "E>S") caption = "English -> Serbian";
    if (Lenguage == "English" && TranslateDirection == "S>E") caption = "Serbian -> English";
    if (caption != nullptr) SetLabel1Caption(QString::fromLatin1(caption));
  }
}

void TfMain::FocusFirstControl() {
  for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(this)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// --- stay on top, minimise -------------------------------------------------------------------

void TfMain::Alwayontop1Click() {
  Alwayontop1->setChecked(!Alwayontop1->isChecked());
  if (Alwayontop1->isChecked()) {
    SetStaysOnTop(true);
    AlwaysOnTop = "Top";
  } else {
    AlwaysOnTop = "Normal";
    SetStaysOnTop(false);
  }
}

void TfMain::sbTopClick() {
  if (StaysOnTop()) {
    SetStaysOnTop(false);
    AlwaysOnTop = "Normal";
    Alwayontop1->setChecked(false);
  } else {
    AlwaysOnTop = "Top";
    SetStaysOnTop(true);
    Alwayontop1->setChecked(true);
  }
}

void TfMain::sbMinClick() { platform_.minimizeApplication(); }

void TfMain::Image3Click() { PopupMenu1->popup(platform_.cursorPos()); }

// --- Label1 highlight ------------------------------------------------------------------------

void TfMain::Label1MouseEnter() {
  if (DictMode == "mode1") SetLabel1Colour(QColor(0, 0, 255));
}

void TfMain::Label1MouseLeave() {
  if (DictMode == "mode1") SetLabel1Colour(QColor(255, 255, 0));
}

void TfMain::SetLabel1Colour(const QColor& colour) {
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::WindowText, colour);
  Label1->setPalette(palette);
}

// --- dragging --------------------------------------------------------------------------------

void TfMain::FormMouseDown() {
  DragStartCursorX = platform_.cursorPos().x();
  DragStartCursorY = platform_.cursorPos().y();
  DragStartTop = Top();
  DragStartLeft = Left();
  Dragging = true;
}

void TfMain::FormMouseMove() {
  if (!Dragging) return;
  // The strip along the bottom of the screen moves up and down only.
  if (DictMode != "line") SetLeft(DragStartLeft - (DragStartCursorX - platform_.cursorPos().x()));
  SetTop(DragStartTop - (DragStartCursorY - platform_.cursorPos().y()));
}

void TfMain::FormMouseUp() { Dragging = false; }

void TfMain::DBGrid1MouseDown() { FormMouseDown(); }

void TfMain::DBGrid1MouseMove(int x) {
  GridMouseX = x;
  if (!Dragging) return;
  SetLeft(DragStartLeft - (DragStartCursorX - platform_.cursorPos().x()));
  SetTop(DragStartTop - (DragStartCursorY - platform_.cursorPos().y()));
}

void TfMain::DBGrid1MouseUp() { Dragging = false; }

// --- deleting from the grid ------------------------------------------------------------------

void TfMain::DBGrid1DeleteRequested() {
  if (DataSource1->rowCount() == 0) return;
  if (!platform_.confirm(QStringLiteral("Delete record?"), QStringLiteral("Confirm"))) return;
  dsZolvik.deleteCurrent();
}

}  // namespace zolvik::ui
