#include "ui/dialogs/add_words_dialog.h"
