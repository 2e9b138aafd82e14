#include "core/dictionary_import.h"
