/*
 * Defines the one shared record, which starts with its header's defaults.
 */
#include "core/debug_form.h"

TForm2 Form2;
