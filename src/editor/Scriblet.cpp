// The library's one exported entry.
#include "EditorStart.h"
#include "MemoFrm.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) void RunMemoStandard(const TRunMemoParams *params)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        EditorStart::run(params);
        return;
    }
    // A host without a Qt application: run one until the editor window closes.
    static int argc = 1;
    static char name[] = "Scriblet";
    static char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    EditorStart::run(params);
    if (MemoForm)
        application.exec();
}
