#pragma once

#include "RichEdit.h"
#include "TestEnvironment.h"

// The editor the view tests work in, shown at 900x700, with a scratch home folder of its own
// that outlives it.
struct ShownRichEdit
{
    TestEnvironment env;
    RichEdit edit;

    ShownRichEdit()
    {
        edit.resize(900, 700);
        edit.show();
    }
};
