#include "ui/dialogs/about_window.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include "ui/main/main_window.h"
#include "ui/main/reachable_bounds.h"
#include "ui/maker_info.h"
#include "ui/platform/guard.h"
#include "ui/platform/platform.h"

namespace zolvik::ui {

namespace {

// The month and year of this version, in the program's first language.
constexpr char kDateLine[] = "Decembar 2026";

// The texts are drawn in the desktop's sans-serif face where Arial is not installed.
QFont LabelFont(int pixel_height, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_height);
  font.setBold(bold);
  return font;
}

bool IsLeftClick(QWidget* widget, QMouseEvent* event) {
  return event->button() == Qt::LeftButton &&
         widget->rect().contains(event->position().toPoint());
}

}  // namespace

TfAbout::TfAbout(TfMain& main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), main_(main) {
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  BuildControls();
  FormCreate();
}

TfAbout::~TfAbout() = default;

void TfAbout::BuildControls() {
  setFixedSize(kClientWidth, kClientHeight);
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(2, 3, 346, 154);

  Image2 = new QLabel(this);
  Image2->setGeometry(0, 0, kClientWidth, kClientHeight);

  Image1 = new QLabel(this);
  Image1->setGeometry(8, 8, 161, 145);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QPixmap picture(QStringLiteral(":/pictures/about.png"));
  // A missing picture leaves its place empty; nothing else depends on it.
  if (!picture.isNull()) Image1->setPixmap(picture);

  auto label = [this](const QString& text, int left, int top, const QFont& font) {
    auto* l = new QLabel(text, this);
    l->setFont(font);
    l->setAutoFillBackground(true);  // labels paint their own background in the window's colour
    l->move(left, top);
    l->adjustSize();
    return l;
  };
  Label1 = label(QString::fromLatin1(kApplicationTitle), 176, 8, LabelFont(19, true));
  Label3 = label(QString::fromLatin1(kDateLine), 176, 32, LabelFont(13));
  Label2 = label(QStringLiteral("Autor: ") + QString::fromLatin1(kMakerName), 176, 48,
                 LabelFont(13));
  Label4 = label(QStringLiteral("eMail:"), 176, 80, LabelFont(13));
  Label5 = label(QString::fromLatin1(kContactEmail), 176, 96, LabelFont(13));
  Label6 = label(QStringLiteral("WebPage:"), 176, 112, LabelFont(13));
  Label7 = label(QString::fromLatin1(kWebPageUrl), 176, 128, LabelFont(13));
  SetLinkLook(false, false);

  // Every control reports its clicks and moves here; the window has no enter or leave events.
  for (QWidget* w : std::initializer_list<QWidget*>{Image2, Image1, Label1, Label2, Label3, Label4,
                                                     Label5, Label6, Label7}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  // A coarse timer may fire up to 5 % early; the splash stays its full time.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(kSplashMilliseconds);
  connect(Timer1, &QTimer::timeout, this, Guarded(main_.platform(), [this] {
            // Should a tick still come early, the rest of the time is waited out first.
            const qint64 rest = kSplashMilliseconds - splash_clock_.elapsed();
            if (!SplashDone && !splash_end_due_ && rest > 0) {
              Timer1->start(static_cast<int>(rest));
              return;
            }
            Timer1Timer();
          }));
}

void TfAbout::FormCreate() {
  SplashDone = false;
  // What the main window looks like as built, in case nothing gives it a size later.
  designed_main_bounds_ = main_.platform().outerBounds(&main_);
  main_.hide();
  splash_clock_.start();
  Timer1->start();
}

// --- splash ----------------------------------------------------------------------------------

void TfAbout::StartSplash() {
  main_.platform().setStayOnTop(this, true);
  Present();
  // Start-up dispatches no events while the tables load; this paint is what the user sees.
  repaint();
}

void TfAbout::Present() {
  if (!placed_) {
    const QSize desktop = main_.platform().virtualScreenSize();
    const int left = std::max(0, (desktop.width() - kClientWidth) / 2);
    const int top = std::max(0, (desktop.height() - kClientHeight) / 2);
    main_.platform().setOuterBounds(this, QRect(left, top, kClientWidth, kClientHeight));
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
}

void TfAbout::HoldSplashEnd() {
  splash_end_held_ = true;
  // What is held open meanwhile must not lie under a window that stays on top.
  main_.platform().setStayOnTop(this, false);
}

void TfAbout::ReleaseSplashEnd() {
  splash_end_held_ = false;
  if (splash_end_due_) Timer1->start(0);
}

void TfAbout::Timer1Timer() {
  if (SplashDone) return;
  if (splash_end_held_) {
    // The splash has been shown long enough; the rest of its end waits for the release.
    splash_end_due_ = true;
    hide();
    return;
  }
  splash_end_due_ = false;
  Platform& platform = main_.platform();
  platform.setStayOnTop(this, false);
  SplashDone = true;
  Timer1->stop();

  if (main_.AlwaysOnTop == "Top") {
    main_.SetStaysOnTop(true);
  } else if (main_.AlwaysOnTop == "Normal") {
    main_.SetStaysOnTop(false);
  }

  if (main_.DictMode == "mode1") {
    main_.Jednopolje1Click();
  } else if (main_.DictMode == "mode2") {
    main_.Normalmode1Click();
  } else if (main_.DictMode == "line") {
    main_.Line1Click();
  } else if (main_.DictMode == "lite") {
    main_.Litemode1Click();
  }

  if (main_.Lenguage == "English") {
    main_.ApplyEnglishCaptions();
  } else if (main_.Lenguage == "Serbian") {
    main_.ApplySerbianCaptions();
  }

  main_.translatedirection1->menuAction()->setVisible(true);
  // The main window is not hidden around the change of its place and size: it lies under the
  // splash meanwhile, and a window manager can lose a show that follows a hide at once, leaving
  // the window unmapped for good.
  ApplySavedBounds();
  if (main_.DictMode == "mode2") main_.translatedirection1->menuAction()->setVisible(false);
  main_.show();
  main_.raise();
  main_.activateWindow();
  hide();
}

bool TfAbout::MainReachableAt(const QRect& bounds) const {
  // The caption bar is the frame's share of the height; a borderless window needs an edit's.
  constexpr int kLeastBorderless = 19;
  const int caption = main_.Height() - main_.height();
  return BoundsReachable(bounds, main_.platform().workArea(), std::max(kLeastBorderless, caption));
}

QRect TfAbout::DefaultMainBounds() const {
  if (const std::optional<QRect> place = main_.ModeDefaultBounds(main_.DictMode)) return *place;
  // Without a mode the window keeps its built layout: its built size, centred.
  const QRect area = main_.platform().workArea();
  const int width = designed_main_bounds_.width();
  const int height = designed_main_bounds_.height();
  return QRect(static_cast<int>(std::nearbyint((area.width() - width) / 2.0)),
               static_cast<int>(std::nearbyint((area.height() - height) / 2.0)), width, height);
}

QRect TfAbout::MainBoundsAtStart() const {
  if (main_.SavedBoundsRead) {
    return QRect(main_.SavedLeft, main_.SavedTop, main_.SavedWidth, main_.SavedHeight);
  }
  // Nothing was read (a first run, or start-up stopped early). Zeros would leave a window
  // without a size, which close would save and every later start restore. The chosen mode's
  // default place and size hold; without any mode, the built size where the numbers read put it.
  if (main_.ModeDefaultBounds(main_.DictMode)) return DefaultMainBounds();
  const QRect built(main_.SavedLeft, main_.SavedTop, designed_main_bounds_.width(),
                    designed_main_bounds_.height());
  return MainReachableAt(built) ? built : DefaultMainBounds();
}

void TfAbout::ApplySavedBounds() {
  QRect place = MainBoundsAtStart();
  if (main_.SavedBoundsRead) {
    main_.SetWidth(main_.SavedWidth);
    main_.SetHeight(main_.SavedHeight);
    main_.SetTop(main_.SavedTop);
    main_.SetLeft(main_.SavedLeft);
    // The height as saved: the window system gives a window no lower than its frame, which
    // would hide a sliver saved with no height.
    if (MainReachableAt(QRect(main_.Left(), main_.Top(), main_.Width(), main_.SavedHeight))) {
      return;
    }
    // Wholly off the work area, or too small to take hold of: every start would bring it back
    // as it is, out of the user's reach.
    place = DefaultMainBounds();
  }
  main_.SetBounds(place.x(), place.y(), place.width(), place.height());
}

// --- About phase -----------------------------------------------------------------------------

void TfAbout::Image2Click() {
  if (!SplashDone) return;
  if (main_.AlwaysOnTop == "Top") main_.SetStaysOnTop(true);
  hide();
  main_.show();
  main_.raise();
  main_.activateWindow();
}

void TfAbout::SetLinkLook(bool mail_hovered, bool web_hovered) {
  auto look = [](QLabel* label, bool hovered) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, hovered ? QColor(0, 0, 255) : QColor(0, 0, 0));
    label->setPalette(p);
    QFont f = label->font();
    f.setUnderline(hovered);
    label->setFont(f);
  };
  look(Label5, mail_hovered);
  look(Label7, web_hovered);
}

void TfAbout::Image2MouseMove() { SetLinkLook(false, false); }
void TfAbout::Label5MouseMove() { SetLinkLook(true, false); }
void TfAbout::Label7MouseMove() { SetLinkLook(false, true); }

void TfAbout::Label5Click() {
  main_.platform().openUrl(QStringLiteral("mailto:") + QString::fromLatin1(kMakerName) +
                           QStringLiteral(" <") + QString::fromLatin1(kContactEmail) +
                           QStringLiteral(">"));
}

void TfAbout::Label7Click() { main_.platform().openUrl(QString::fromLatin1(kWebPageUrl)); }

void TfAbout::FormKeyDown(int& key) {
  if (key != Qt::Key_Escape) return;
  key = 0;
  hide();
}

// --- events ----------------------------------------------------------------------------------

bool TfAbout::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->parentWidget() != this) return QWidget::eventFilter(watched, event);
  Platform& platform = main_.platform();
  switch (event->type()) {
    case QEvent::MouseMove:
      if (widget == Label5) {
        RunGuarded(platform, [this] { Label5MouseMove(); });
      } else if (widget == Label7) {
        RunGuarded(platform, [this] { Label7MouseMove(); });
      } else {
        RunGuarded(platform, [this] { Image2MouseMove(); });
      }
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::MouseButtonRelease:
      if (IsLeftClick(widget, static_cast<QMouseEvent*>(event))) {
        if (widget == Label5) {
          RunGuarded(platform, [this] { Label5Click(); });
        } else if (widget == Label7) {
          RunGuarded(platform, [this] { Label7Click(); });
        } else {
          RunGuarded(platform, [this] { Image2Click(); });
        }
      }
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TfAbout::mouseMoveEvent(QMouseEvent* event) {
  // Only reached where no control lies, which Image2 prevents; treated like Image2.
  event->accept();
  RunGuarded(main_.platform(), [this] { Image2MouseMove(); });
}

void TfAbout::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (IsLeftClick(this, event)) RunGuarded(main_.platform(), [this] { Image2Click(); });
}

void TfAbout::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  RunGuarded(main_.platform(), [this, &key] { FormKeyDown(key); });
  if (key == 0) {
    event->accept();
  } else {
    QWidget::keyPressEvent(event);
  }
}

// --- the main window's commands that open it -------------------------------------------------

void TfMain::sbInfoClick() {
  SetStaysOnTop(false);
  if (fAbout != nullptr) fAbout->Present();
}

void TfMain::About1Click() { sbInfoClick(); }

}  // namespace zolvik::ui
