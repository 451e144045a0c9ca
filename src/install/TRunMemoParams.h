/* The host's parameter record of RunMemoStandard. Plain C so that hosts written in other
   languages, and the 32-bit layout check, can include it. */
#ifndef SCRIBLET_TRUNMEMOPARAMS_H
#define SCRIBLET_TRUNMEMOPARAMS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A host string: pointer to the first of 8-bit characters followed by a 0 byte, with the
   length as a 32-bit count in the 4 bytes before the first character; NULL is empty. */
typedef const char *THostString;

enum { smNewLetter = 0, smShowOnly = 1, smOpenFile = 2 };

typedef struct TRunMemoParams
{
    THostString ReturnAddress[5]; /* the host's return address (the sender) */
    THostString Address[5];       /* the selected address (the recipient) */
    THostString Reserved[5];      /* not read */
    uint8_t StartMode;
    THostString StartText; /* e-mail address (new letter) or file name (open file) */
} TRunMemoParams;

void RunMemoStandard(const TRunMemoParams *params);

#ifdef __cplusplus
}
#endif

#endif
