#include "core/table_file.h"
