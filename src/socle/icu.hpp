// What every user of ICU shares.
#pragma once

#include <unicode/utypes.h>

// ICU's own test (U_FAILURE), as a bool.
inline bool Echec(UErrorCode erreur)
{
    return erreur > U_ZERO_ERROR;
}
