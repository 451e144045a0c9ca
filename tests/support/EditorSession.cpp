/*
 * Opens the editor in show-only mode through EditorStart::run and closes it with its modified
 * state cleared, so no save question blocks the close. Each function reports success by whether
 * MemoForm is null.
 */
#include "EditorSession.h"

#include "EditorStart.h"
#include "MemoFrm.h"

#include <QTest>

namespace EditorSession {

bool startShowingOnly()
{
    TRunMemoParams params = {};
    params.StartMode = smShowOnly;
    EditorStart::run(&params);
    return !MemoForm.isNull();
}

bool closeDiscardingLetter()
{
    if (MemoForm.isNull())
        return true;
    MemoForm->SetModifiedState(false);
    MemoForm->close();
    return QTest::qWaitFor([] { return MemoForm.isNull(); });
}

} // namespace EditorSession
