#include "core/view_filter.h"
