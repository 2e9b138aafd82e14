#include "ui/dialogs/add_words_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/word_journal.h"
#include "core/word_schema.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/maker_info.h"
#include "ui/platform/guard.h"
#include "ui/platform/platform.h"
#include "ui/text_boundary.h"

namespace zolvik::ui {

namespace {

constexpr int kUserWordsPerReminder = 20;

struct EntryTexts {
  const char* lenguage;
  const char* entry_kind;
  const char* caption;
  const char* Label1;
  const char* Label2;
  const char* Button1;
};

constexpr EntryTexts kEntryTexts[] = {
    {"Serbian", "add", "Zolvik V2.0 - Ubacivanje reci", "Engleski", "Srpski", "&Dodaj"},
    {"Serbian", "edit", "Zolvik V2.0 - Izmena reci", "Engleski", "Srpski", "&Ok"},
    {"English", "add", "Zolvik V2.0 - Add words", "English", "Serbian", "&Add"},
    {"English", "edit", "Zolvik V2.0 - Edit words", "English", "Serbian", "&Ok"},
};

// (available - extent) / 2, a half going to the even neighbour (the default rounding mode).
int Centred(int available, int extent) {
  return static_cast<int>(std::nearbyint((available - extent) / 2.0));
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The narrowest width of the named field among the tables that have it; none when no open table
// has the field.
std::optional<uint32_t> NarrowestFieldWidth(std::string_view field_name,
                                            std::initializer_list<const Table*> tables) {
  std::optional<uint32_t> narrowest;
  for (const Table* table : tables) {
    for (const FieldDef& field : table->fields()) {
      if (SameNameNoCase(field.name, field_name)) {
        narrowest = std::min(narrowest.value_or(UINT32_MAX), field.width);
      }
    }
  }
  return narrowest;
}

std::string Reminder(std::string_view lenguage) {
  const std::string email = kContactEmail;
  if (lenguage == "English") {
    return "Please send file UserDB.dat to email adress " + email +
           "\r\nWords what you insert in dictionary will be added to new \r\n"
           "version of dictionary. Thank you for help.";
  }
  if (lenguage == "Serbian") {
    return "Zamolio bih Vas da posaljete fajl UserDB.dat na email adresu " + email +
           "\r\nReci koje ste uneli u recnik bice ubacene u novu verziju recnika."
           "\r\nZahvaljujem na saradnji.";
  }
  return {};
}

}  // namespace

TfAdd::TfAdd(TfMain& main, QWidget* parent)
    : ToolDialog(main.platform(), parent), main_(main) {
  setWindowTitle(QStringLiteral("Add Words"));
  setModal(true);
  QFont face(QStringLiteral("Sans Serif"));
  face.setStyleHint(QFont::SansSerif);
  face.setPixelSize(11);
  setFont(face);
  setFixedSize(306, 83);
  main_.platform().setBorderStyle(this, BorderStyle::kToolWindow);
  BuildControls();
}

TfAdd::~TfAdd() = default;

void TfAdd::BuildControls() {
  QFont word_font(QStringLiteral("YUHelv"));
  word_font.setPixelSize(11);
  word_font.setWeight(QFont::Normal);

  Label1 = new QLabel(QStringLiteral("Engleski"), this);
  // The labels are as wide as the edits: "Serbian" does not fit the 29 pixels drawn for "Srpski".
  Label1->setGeometry(8, 0, 209, 13);
  Edit1 = new WordEdit(this);
  Edit1->setGeometry(8, 16, 209, 20);
  Edit1->setFont(word_font);
  Label2 = new QLabel(QStringLiteral("Srpski"), this);
  Label2->setGeometry(8, 40, 209, 13);
  Edit2 = new WordEdit(this);
  Edit2->setGeometry(8, 56, 209, 20);
  Edit2->setFont(word_font);
  Button1 = new QPushButton(QStringLiteral("&Dodaj"), this);
  Button1->setGeometry(224, 16, 75, 25);
  Button2 = new QPushButton(QStringLiteral("&Close"), this);
  Button2->setGeometry(224, 56, 75, 25);
  // Enter presses the focused button, or the confirm button wherever else the focus is.
  Button1->setDefault(true);
  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Button1);
  setTabOrder(Button1, Button2);

  Edit1->setKeyFilter([this](char& key) {
    Edit1KeyPress(key);
    return true;
  });
  Edit2->setKeyFilter([this](char& key) {
    Edit2KeyPress(key);
    return true;
  });
  Platform& platform = main_.platform();
  connect(Button1, &QPushButton::clicked, this, Guarded(platform, [this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, Guarded(platform, [this] { Button2Click(); }));
}

void TfAdd::LimitEditsToFieldWidths() {
  // The table cuts a longer text without a word; the edit shows the limit while typing instead.
  const auto limit = [this](WordEdit* edit, std::string_view field_name) {
    const std::optional<uint32_t> width =
        NarrowestFieldWidth(field_name, {&main_.dsZolvik, &main_.dsUserDB});
    constexpr int kNoLimit = 32767;  // QLineEdit's own default
    edit->setMaxLength(width ? static_cast<int>(std::min<uint32_t>(*width, kNoLimit)) : kNoLimit);
  };
  limit(Edit1, kEnglishField);
  limit(Edit2, kSerbianField);
}

void TfAdd::PrepareAdd() {
  LimitEditsToFieldWidths();
  Edit1->clear();
  Edit2->clear();
  EntryKind = "add";
  edited_entry_.reset();
}

void TfAdd::PrepareEdit() {
  LimitEditsToFieldWidths();
  Table& table = main_.dsZolvik;
  Edit1->setText8(table.fieldText(kEnglishField));
  Edit2->setText8(table.fieldText(kSerbianField));
  EntryKind = "edit";
  edited_entry_ = table.bookmark();
}

void TfAdd::ShowForEditOrWarn() {
  if (!Edit1->text().isEmpty() || !Edit2->text().isEmpty()) {
    exec();
    return;
  }
  Platform& platform = main_.platform();
  if (main_.Lenguage == "Serbian") platform.showWarning(QStringLiteral("Odaberite reci u tabeli!"));
  if (main_.Lenguage == "English")
    platform.showWarning(QStringLiteral("Select words in the grid!"));
}

void TfAdd::FormShow() {
  Platform& platform = main_.platform();

  // 1-2. Place: just below and right of the main window's corner, or centred on the virtual screen
  // in "line".
  QRect bounds = platform.outerBounds(this);
  bounds.moveTo(main_.Left() + 8, main_.Top() + 8);
  if (main_.DictMode == "line") {
    const QSize screen = platform.virtualScreenSize();
    bounds.moveTo(Centred(screen.width(), bounds.width()),
                  Centred(screen.height(), bounds.height()));
  }
  platform.setOuterBounds(this, bounds);

  // 3. Texts; with another language the caption stays the one the opening command set.
  for (const EntryTexts& texts : kEntryTexts) {
    if (main_.Lenguage != texts.lenguage || EntryKind != texts.entry_kind) continue;
    setWindowTitle(QString::fromLatin1(texts.caption));
    Label1->setText(QString::fromLatin1(texts.Label1));
    Label2->setText(QString::fromLatin1(texts.Label2));
    Button1->setText(QString::fromLatin1(texts.Button1));
  }
}

void TfAdd::Edit1KeyPress(char& key) { key = FoldEntryChar(key); }

void TfAdd::Edit2KeyPress(char& key) { key = FoldEntryChar(key); }

void TfAdd::Button1Click() {
  // 1. Pasted text has not passed the key filter; both texts get the same fold.
  const std::string english = FoldEntryText(Edit1->text8());
  const std::string serbian = FoldEntryText(Edit2->text8());

  // 2-3. The main table.
  Table& main_table = main_.dsZolvik;
  JournalRecord record;
  record.english = english;
  record.serbian = serbian;
  if (EntryKind == "add") main_table.append();
  if (EntryKind == "edit") {
    // A clipboard lookup while the dialog was open may have moved the table; the entry to change
    // is the one the edit command opened.
    try {
      main_table.gotoBookmark(edited_entry_);
    } catch (const Error&) {
      if (!main_table.filtered()) throw;
      // That lookup's filter hides the entry: show the whole table, where it is.
      main_table.setFiltered(false);
      main_table.gotoBookmark(edited_entry_);
    }
    record.kind = JournalRecord::Kind::kChange;
    record.old_english = main_table.fieldText(kEnglishField);
    record.old_serbian = main_table.fieldText(kSerbianField);
    main_table.edit();
  }
  main_table.setFieldText(kEnglishField, english);
  main_table.setFieldText(kSerbianField, serbian);
  main_table.post();

  // 4. The user's own words, for "add" and "edit" alike.
  Table& user_table = main_.dsUserDB;
  user_table.append();
  user_table.setFieldText(kEnglishField, english);
  user_table.setFieldText(kSerbianField, serbian);
  user_table.post();

  // On disk before the dialog shows the pair was taken, so a crash before the close keeps it.
  main_.tables().journal().append(record);

  // 5.
  Edit1->clear();
  Edit2->clear();

  // 6. Every twentieth user word overall, earlier runs included.
  const int64_t user_words = user_table.recordCount();
  if (user_words != 0 && user_words % kUserWordsPerReminder == 0) {
    const std::string reminder = Reminder(main_.Lenguage);
    if (!reminder.empty()) main_.platform().showWarning(FromStored(reminder));
  }

  // 7. "add" stays open for the next pair, which is typed from the English edit again.
  if (EntryKind == "edit") {
    accept();
  } else {
    Edit1->setFocus();
  }
}

void TfAdd::Button2Click() { reject(); }

// --- the main window's commands that open the dialog ---------------------------------------------

// All four ignore the result. The dialog does not exist yet while the first-run options dialog is
// open.
void TfMain::sbAddClick() {
  if (fAdd == nullptr) return;
  fAdd->PrepareAdd();
  fAdd->exec();
}

void TfMain::AddWord1Click() {
  if (fAdd == nullptr) return;
  fAdd->PrepareAdd();
  fAdd->setWindowTitle(QStringLiteral("Zolvik V2.0 - Add"));
  fAdd->exec();
}

void TfMain::sbEditClick() {
  if (fAdd == nullptr) return;
  fAdd->PrepareEdit();
  fAdd->ShowForEditOrWarn();
}

void TfMain::EditMenuClick() {
  if (fAdd == nullptr) return;
  fAdd->PrepareEdit();
  fAdd->setWindowTitle(QStringLiteral("Zolvik V2.0 - Edit"));
  fAdd->ShowForEditOrWarn();
}

}  // namespace zolvik::ui
