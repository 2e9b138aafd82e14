#include "ui/dialogs/options_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <qdrawutil.h>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyleOptionGroupBox>

#include "core/dictionary_import.h"
#include "formats/pair_file.h"
#include "ui/main/main_window.h"
#include "ui/maker_info.h"
#include "ui/platform/guard.h"
#include "ui/platform/platform.h"
#include "ui/text_boundary.h"

namespace zolvik::ui {

namespace {

// Texts that follow the interface language.
struct OptionTexts {
  const char* cbOnTop;
  const char* cbClipboard;
  const char* rbDva;
  const char* rbJedno;
  const char* rbClipboard;
  const char* rbLine;
  const char* Label1;
  const char* cbLengFirst;
  const char* cbLengSecond;
  const char* GroupBox3;
  const char* RadioButton1;
  const char* RadioButton2;
  const char* caption;
  int language_index;
};

constexpr OptionTexts kSerbianTexts{
    .cbOnTop = "Always on top",
    .cbClipboard = "Prevedi Clipboard",
    .rbDva = "Dva polja",
    .rbJedno = "Jedno polje",
    .rbClipboard = "Clipboad",
    .rbLine = "Line",
    .Label1 = "Odaberi jezik",
    .cbLengFirst = "Srpski",
    .cbLengSecond = "Engleski",
    .GroupBox3 = "Smer prevodjenja",
    .RadioButton1 = "Engleski -> Srpski",
    .RadioButton2 = "Srpski -> Engleski",
    .caption = "Zolvik V2.0 - Opcije",
    .language_index = 0,
};

constexpr OptionTexts kEnglishTexts{
    .cbOnTop = "Always on top",
    .cbClipboard = "Translate Clipboard",
    .rbDva = "Two fields",
    .rbJedno = "One field",
    .rbClipboard = "Clipboad",
    .rbLine = "Line",
    .Label1 = "Select lenguage",
    .cbLengFirst = "Serbian",
    .cbLengSecond = "English",
    .GroupBox3 = "Translation direction",
    .RadioButton1 = "English -> Serbian",
    .RadioButton2 = "Serbian -> English",
    .caption = "Zolvik V2.0 - Options",
    .language_index = 1,
};

// (available - extent) / 2, a half going to the even neighbour (the default rounding mode).
int Centred(int available, int extent) {
  return static_cast<int>(std::nearbyint((available - extent) / 2.0));
}

int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Group boxes with their title on the frame line, the line broken behind the title. Styles that
// set the title above the frame would draw the line through the first radio button, which lies
// 16 pixels below the box's top.
class TitleOnFrameStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl part, const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control == CC_GroupBox && part == SC_GroupBoxFrame) {
      const QRect title = QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
      if (title.isValid()) rect.setTop(title.center().y());
    }
    return rect;
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || box->text.isEmpty()) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    // An etched frame from the title's middle down; some styles would move it below the title.
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    qDrawShadeRect(painter, frame, box->palette, true, 1, 0);
    QStyleOptionGroupBox title = *box;
    title.subControls &= SC_GroupBoxLabel | SC_GroupBoxCheckBox;
    const QRect behind = subControlRect(control, &title, SC_GroupBoxLabel, widget);
    painter->fillRect(behind.adjusted(-2, 0, 2, 0), box->palette.window());
    QProxyStyle::drawComplexControl(control, &title, painter, widget);
  }
};

// Shows the merge's progress on the gauge.
class GaugeProgress : public ImportProgress {
 public:
  explicit GaugeProgress(QProgressBar& gauge) : gauge_(gauge) {}
  void setMaximum(int64_t maximum) override { gauge_.setMaximum(ClampToInt(maximum)); }
  void setPosition(int64_t position) override { gauge_.setValue(ClampToInt(position)); }

 private:
  QProgressBar& gauge_;
};

}  // namespace

TfOpcije::TfOpcije(TfMain& main, QWidget* parent)
    : ToolDialog(main.platform(), parent), main_(main) {
  setWindowTitle(QStringLiteral("Zolvik V2.0 - Opcije"));
  setModal(true);
  QFont face(QStringLiteral("Sans Serif"));
  face.setStyleHint(QFont::SansSerif);
  face.setPixelSize(11);
  setFont(face);
  setFixedSize(330, 208);
  main_.platform().setBorderStyle(this, BorderStyle::kToolWindow);
  BuildControls();
  SetTabOrder();
}

TfOpcije::~TfOpcije() = default;

void TfOpcije::BuildControls() {
  // The radios take the width of their group box: the platform's sans-serif is wider than the
  // font the layout was drawn for, and 113 pixels cut "Engleski -> Srpski".
  constexpr int kRadioWidth = 141;
  GroupBox1 = new QGroupBox(QStringLiteral("Mode"), this);
  GroupBox1->setGeometry(8, 8, 153, 113);
  rbDva = new QRadioButton(QStringLiteral("Dva polja"), GroupBox1);
  rbDva->setGeometry(8, 16, kRadioWidth, 17);
  rbDva->setChecked(true);
  rbJedno = new QRadioButton(QStringLiteral("Jedno polje"), GroupBox1);
  rbJedno->setGeometry(8, 40, kRadioWidth, 17);
  rbClipboard = new QRadioButton(QStringLiteral("Prevod Clipboarda"), GroupBox1);
  rbClipboard->setGeometry(8, 64, kRadioWidth, 17);
  rbLine = new QRadioButton(QStringLiteral("Line"), GroupBox1);
  rbLine->setGeometry(8, 88, kRadioWidth, 17);

  GroupBox3 = new QGroupBox(QStringLiteral("Smer prevodjenja"), this);
  GroupBox3->setGeometry(168, 8, 153, 65);
  RadioButton1 = new QRadioButton(QStringLiteral("Engleski -> Srpski"), GroupBox3);
  RadioButton1->setGeometry(8, 16, kRadioWidth, 17);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("Srpski -> Engleski"), GroupBox3);
  RadioButton2->setGeometry(8, 40, kRadioWidth, 17);
  // Made after the boxes, so that it is freed after them.
  auto* box_style = new TitleOnFrameStyle;
  box_style->setParent(this);
  GroupBox1->setStyle(box_style);
  GroupBox3->setStyle(box_style);

  Label1 = new QLabel(QStringLiteral("Jezik programa"), this);
  // As wide as the list below it: "Select lenguage" does not fit the 71 pixels drawn for it.
  Label1->setGeometry(8, 128, 145, 13);
  cbLeng = new QComboBox(this);
  cbLeng->setGeometry(8, 144, 145, 21);
  cbLeng->setEditable(false);
  cbLeng->addItems({QStringLiteral("Srpski"), QStringLiteral("Engleski")});
  cbLeng->setCurrentIndex(-1);  // a combo selects its first item by itself; none is chosen yet

  cbClipboard = new QCheckBox(QStringLiteral("Prevod clipboarda"), this);
  cbClipboard->setGeometry(168, 128, 137, 17);
  cbClipboard->setChecked(true);
  cbOnTop = new QCheckBox(QStringLiteral("Uvek na vrhu"), this);
  cbOnTop->setGeometry(168, 152, 97, 17);
  cbOnTop->setChecked(true);

  Gauge1 = new QProgressBar(this);
  Gauge1->setGeometry(8, 144, 313, 25);
  Gauge1->setOrientation(Qt::Horizontal);
  Gauge1->setTextVisible(true);
  Gauge1->setFormat(QStringLiteral("%p%"));
  Gauge1->setValue(0);
  Gauge1->hide();

  Button3 = new QPushButton(QStringLiteral("Import"), this);
  Button3->setGeometry(8, 176, 73, 25);
  Button1 = new QPushButton(QStringLiteral("&Ok"), this);
  Button1->setGeometry(168, 176, 75, 25);
  Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
  Button2->setGeometry(248, 176, 75, 25);
  // Enter presses the focused button, or the confirm button wherever else the focus is.
  Button1->setDefault(true);

  Platform& platform = main_.platform();
  connect(Button1, &QPushButton::clicked, this, Guarded(platform, [this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, Guarded(platform, [this] { Button2Click(); }));
  connect(Button3, &QPushButton::clicked, this, Guarded(platform, [this] { Button3Click(); }));
  // A mode radio's action runs when it becomes selected, whether the user or the code selects it;
  // re-selecting the selected one does nothing. Connected after the designed selection above.
  const auto on_selected = [this, &platform](QRadioButton* radio, void (TfOpcije::*handler)()) {
    connect(radio, &QRadioButton::toggled, this, [this, &platform, handler](bool on) {
      if (on) RunGuarded(platform, [this, handler] { (this->*handler)(); });
    });
  };
  on_selected(rbJedno, &TfOpcije::rbJednoClick);
  on_selected(rbDva, &TfOpcije::rbDvaClick);
  on_selected(rbClipboard, &TfOpcije::rbClipboardClick);
  on_selected(rbLine, &TfOpcije::rbLineClick);
}

void TfOpcije::SetTabOrder() {
  // Top level: cbOnTop, cbClipboard, OK, Cancel, the mode group, cbLeng, the direction group,
  // Import; each group's radios in their own order.
  QWidget* const order[] = {cbOnTop,     cbClipboard, Button1, Button2,      rbDva,        rbJedno,
                            rbClipboard, rbLine,      cbLeng,  RadioButton1, RadioButton2, Button3};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TfOpcije::FormShow() {
  Platform& platform = main_.platform();

  // 1-2. Place: on the main window's top-left corner, or centred on the virtual screen in "line".
  QRect bounds = platform.outerBounds(this);
  bounds.moveTo(main_.Left(), main_.Top());
  if (main_.DictMode == "line") {
    const QSize screen = platform.virtualScreenSize();
    bounds.moveTo(Centred(screen.width(), bounds.width()),
                  Centred(screen.height(), bounds.height()));
  }
  platform.setOuterBounds(this, bounds);

  // 3. Texts by the interface language; any other value keeps the present ones.
  const OptionTexts* texts = nullptr;
  if (main_.Lenguage == "Serbian") texts = &kSerbianTexts;
  if (main_.Lenguage == "English") texts = &kEnglishTexts;
  if (texts != nullptr) {
    cbOnTop->setText(QString::fromLatin1(texts->cbOnTop));
    cbClipboard->setText(QString::fromLatin1(texts->cbClipboard));
    rbDva->setText(QString::fromLatin1(texts->rbDva));
    rbJedno->setText(QString::fromLatin1(texts->rbJedno));
    rbClipboard->setText(QString::fromLatin1(texts->rbClipboard));
    rbLine->setText(QString::fromLatin1(texts->rbLine));
    Label1->setText(QString::fromLatin1(texts->Label1));
    cbLeng->clear();
    cbLeng->addItems(
        {QString::fromLatin1(texts->cbLengFirst), QString::fromLatin1(texts->cbLengSecond)});
    GroupBox3->setTitle(QString::fromLatin1(texts->GroupBox3));
    RadioButton1->setText(QString::fromLatin1(texts->RadioButton1));
    RadioButton2->setText(QString::fromLatin1(texts->RadioButton2));
    setWindowTitle(QString::fromLatin1(texts->caption));
    cbLeng->setCurrentIndex(texts->language_index);
  }

  // 4. Direction.
  if (main_.TranslateDirection == "E>S") RadioButton1->setChecked(true);
  if (main_.TranslateDirection == "S>E") RadioButton2->setChecked(true);

  // 5. The main window's actual stay-on-top state, whatever the saved code says.
  cbOnTop->setChecked(main_.StaysOnTop());

  // The clipboard watcher's switch as it is now; a first run finds it on.
  cbClipboard->setChecked(main_.ClipboardWatcherOn());

  // 6. Mode; a radio that becomes selected runs its action, which sets ChosenMode and the group.
  GroupBox3->show();
  if (main_.DictMode == "mode1") rbJedno->setChecked(true);
  if (main_.DictMode == "mode2") {
    rbDva->setChecked(true);
    GroupBox3->hide();
  }
  if (main_.DictMode == "lite") rbClipboard->setChecked(true);
  if (main_.DictMode == "line") rbLine->setChecked(true);

  // 7. A mode picked at an earlier showing and then cancelled is forgotten.
  ChosenMode = main_.DictMode;
}

void TfOpcije::rbJednoClick() {
  ChosenMode = "mode1";
  GroupBox3->show();
}

void TfOpcije::rbDvaClick() {
  ChosenMode = "mode2";
  GroupBox3->hide();
}

void TfOpcije::rbClipboardClick() {
  ChosenMode = "lite";
  GroupBox3->show();
}

void TfOpcije::rbLineClick() {
  ChosenMode = "line";
  GroupBox3->show();
}

void TfOpcije::Button1Click() {
  // 1. Direction, as the menu's direction commands set it, without a lookup. Read even while the
  // direction group is hidden.
  if (RadioButton1->isChecked()) {
    main_.TranslateDirection = "E>S";
    main_.EnglishtoSerbian1->setChecked(true);
    main_.SerbianToEnglish1->setChecked(false);
  }
  if (RadioButton2->isChecked()) {
    main_.TranslateDirection = "S>E";
    main_.EnglishtoSerbian1->setChecked(false);
    main_.SerbianToEnglish1->setChecked(true);
  }

  // 2. Mode. An unchanged mode runs no switch, so the window keeps its size and place; an empty
  // one (first run) always runs the switch of the selected radio.
  if (ChosenMode != main_.DictMode || ChosenMode.empty()) {
    if (rbJedno->isChecked()) {
      main_.Jednopolje1Click();
    } else if (rbDva->isChecked()) {
      main_.Normalmode1Click();
    } else if (rbLine->isChecked()) {
      main_.Line1Click();
    } else if (rbClipboard->isChecked()) {
      main_.Litemode1Click();
    }
  }

  // 3. Always on top, after the switch so that the box also decides for "lite" and "line". The
  // saved code AlwaysOnTop stays as it is.
  const bool on_top = cbOnTop->isChecked();
  main_.SetStaysOnTop(on_top);
  main_.Alwayontop1->setChecked(on_top);

  // The watcher's switch. A value the user did not change stays as the file had it, whatever its
  // spelling.
  if (cbClipboard->isChecked() != main_.ClipboardWatcherOn()) {
    main_.AutoTranslate = cbClipboard->isChecked() ? "Yes" : "No";
  }

  // 4. Language, after the switch so that it wins over the captions a switch applies.
  if (cbLeng->currentIndex() == 0) main_.ApplySerbianCaptions();
  if (cbLeng->currentIndex() == 1) main_.ApplyEnglishCaptions();

  // 5.
  accept();
}

void TfOpcije::Button2Click() { reject(); }

void TfOpcije::ShowGauge(bool importing) {
  Gauge1->setVisible(importing);
  cbLeng->setVisible(!importing);
  Label1->setVisible(!importing);
  cbOnTop->setVisible(!importing);
  cbClipboard->setVisible(!importing);
}

void TfOpcije::Button3Click() {
  Platform& platform = main_.platform();
  Gauge1->setValue(0);  // each import counts from 0
  ShowGauge(true);
  // Appending redraws nothing while the grid is detached.
  main_.detachGrid();
  const auto restore = [this] {
    main_.attachGrid();
    ShowGauge(false);
  };
  try {
    // The program's own files first; then the word lists and dictionaries people have, which
    // are read into pairs and merged the same way.
    const QString path = platform.chooseFileToOpen(
        this,
        QStringLiteral("Dictionary database|*.dat|Tab-separated text|*.tsv;*.txt|"
                       "dictd dictionary|*.index|StarDict dictionary|*.ifo"),
        QStringLiteral("dat"));
    if (!path.isEmpty()) {
      GaugeProgress progress(*Gauge1);
      // A file that may hold other languages is merged only when the user says so: an import
      // cannot be undone.
      const auto go_ahead = [&](const ImportLanguageNote& languages, int64_t pairs) {
        return platform.confirm(
            FromStored(ImportLanguageQuestion(languages, pairs, main_.Lenguage)),
            QString::fromLatin1(kApplicationTitle));
      };
      const ImportOutcome outcome =
          ImportDictionaryFileWith(QFile::encodeName(path).toStdString(), cdsImport,
                                   main_.dsZolvik, progress, LoadImportSource, go_ahead);
      for (const std::string& message : ImportOutcomeMessages(outcome, main_.Lenguage)) {
        platform.showWarning(FromStored(message));
      }
    }
  } catch (...) {
    // An import that fails still gives back the dialog's controls and the grid; the error then
    // goes to the error box.
    restore();
    throw;
  }
  restore();
}

// --- the main window's commands that open the dialog ---------------------------------------------

// Both ignore the result. The dialog does not exist yet while the first-run dialog is open.
void TfMain::sbOptClick() {
  if (fOpcije != nullptr) fOpcije->exec();
}

void TfMain::Options1Click() {
  if (fOpcije != nullptr) fOpcije->exec();
}

}  // namespace zolvik::ui
