#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TRecoverForm;
}

class RecoveryFolder;

// The "Recover Letters" window: the copies left by runs that ended without closing, with
// their time, file name and first line. Recover hands the chosen copy to the editor and then
// deletes it; Discard deletes it; copies still listed on closing are offered again next time.
class TRecoverForm : public QDialog
{
    Q_OBJECT
public:
    // Opens the copy in the editor; false when the user called it off. Throws ScribletError
    // when the copy cannot be read, before the editor changes.
    using RecoverHandler = std::function<bool(const RecoveryFolder &)>;

    TRecoverForm(std::vector<std::unique_ptr<RecoveryFolder>> copies,
                 RecoverHandler recover,
                 QWidget *parent = nullptr);
    ~TRecoverForm() override;

    Ui::TRecoverForm *ui;

    void RecoverCMDClick();
    void DiscardCMDClick();

private:
    void fillList();
    int currentIndex() const;
    void removeCopy(int index);
    void updateButtons();

    std::vector<std::unique_ptr<RecoveryFolder>> m_copies;
    RecoverHandler m_recover;
};
