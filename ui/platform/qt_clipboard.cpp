#include "ui/platform/qt_platform.h"
