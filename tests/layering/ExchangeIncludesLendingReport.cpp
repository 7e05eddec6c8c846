// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled as a file of the exchange layer: this include must not be found.
#include "OverduePage.h"
