// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled as a file of the index layer: this include must not be found.
#include "ExportFields.h"
