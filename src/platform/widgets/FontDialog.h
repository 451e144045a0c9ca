#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

// The font dialog: face, size, styles and effects, plus a text colour from a fixed list.
class FontDialog : public QDialog
{
    Q_OBJECT
public:
    // colors: the colours offered, with their names, in list order.
    FontDialog(const QList<std::pair<QString, QColor>> &colors, QWidget *parent = nullptr);

    // A family served by a substitute (Times New Roman by Liberation Serif) is shown as the
    // substitute; left unchanged, the chosen font keeps the family it was given.
    void setCurrentFont(const QFont &font);
    QFont currentFont() const;
    void setCurrentColor(const QColor &color);
    QColor currentColor() const;

signals:
    void helpRequested();

private:
    QFontDialog *m_fonts;
    QComboBox *m_colors;
    QString m_givenFamily;
    QString m_shownFamily;
};
