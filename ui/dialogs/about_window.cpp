#include "ui/dialogs/about_window.h"
