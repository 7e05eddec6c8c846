// SPDX-License-Identifier: GPL-3.0-or-later
// Read, never compiled, as a file of src/ui/find: one feature folder
// including another must be refused.
#include "lending/LoanLine.h"
