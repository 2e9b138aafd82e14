#include "ui/dialogs/options_dialog.h"
