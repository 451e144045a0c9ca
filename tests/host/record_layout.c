/* Compile-time check of the host record's layout: the 32-bit table, or the same fields
   with 8-byte references on 64-bit builds. */
#include "TRunMemoParams.h"

#include <stddef.h>

#define REF ((int)sizeof(void *))

_Static_assert(offsetof(TRunMemoParams, ReturnAddress) == 0, "return address at 0");
_Static_assert(offsetof(TRunMemoParams, Address) == 5 * REF, "address after five lines");
_Static_assert(offsetof(TRunMemoParams, StartMode) == 15 * REF, "start mode after the gap");
_Static_assert(offsetof(TRunMemoParams, StartText) == 16 * REF, "start text after padding");

#if defined(__i386__)
_Static_assert(offsetof(TRunMemoParams, Address) == 20, "32-bit: address at 20");
_Static_assert(offsetof(TRunMemoParams, StartMode) == 60, "32-bit: start mode at 60");
_Static_assert(offsetof(TRunMemoParams, StartText) == 64, "32-bit: start text at 64");
_Static_assert(sizeof(TRunMemoParams) == 68, "32-bit: record of 68 bytes");
#endif
