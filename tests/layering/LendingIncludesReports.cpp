// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled as a file of the loans layer: the reports sit above it, in a
// folder of their own, so this include must not be found.
#include "report/OverduePage.h"
