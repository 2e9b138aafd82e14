#include "core/word_lookup.h"
