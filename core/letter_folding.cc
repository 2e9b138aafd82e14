#include "core/letter_folding.h"
