#pragma once

#include "PageLayout.h"

#include <QDialog>

namespace Ui {
class PagePropertiesDialog;
}

// Paper size (from a list or custom), orientation and margins of a document, in the
// measurement unit.
class PagePropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PagePropertiesDialog(QWidget *parent = nullptr);
    ~PagePropertiesDialog() override;

    void setPageLayout(const PageLayout &layout);
    // The given layout with the dialog's paper size and margins.
    PageLayout pageLayout() const;

    Ui::PagePropertiesDialog *ui;

private:
    void paperChosen();
    void orientationChosen();
    void sizeTyped();
    void selectPaperOfSize();

    PageLayout m_layout;
    bool m_updating = false;
};
