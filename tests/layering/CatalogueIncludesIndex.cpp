// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled as a file of the catalogue layer: this include must not be found.
#include "SortColumn.h"
