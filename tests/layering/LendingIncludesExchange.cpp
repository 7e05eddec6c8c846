// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled as a file of the lending layer: this include must not be found.
// The loans and the exchange of books stand side by side; what needs both is the
// report library above them.
#include "HtmlWriter.h"
