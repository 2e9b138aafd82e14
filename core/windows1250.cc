#include "core/windows1250.h"
