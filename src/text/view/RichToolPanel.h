#pragma once

#include <QComboBox>
#include <QFontComboBox>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class RichEdit;

// Tool buttons bound to a RichEdit by action name ("WPI_BOLD", "WPI_CUT", ...). With
// AutoEnabling the buttons are enabled and shown down from the control's state.
class RichToolPanel : public QObject
{
    Q_OBJECT
public:
    explicit RichToolPanel(RichEdit *editor, QObject *parent = nullptr);

    static QStringList actionNames();
    // The picture of the named action's buttons; null for an unknown name.
    static QIcon glyph(const QString &actionName);

    // Binds the button to the named action and gives a button without a picture the action's;
    // throws ScribletError for an unknown name.
    void bind(QAbstractButton *button, const QString &actionName);
    QString actionOf(const QAbstractButton *button) const;

    bool autoEnabling() const { return m_autoEnabling; }
    void setAutoEnabling(bool on);

    // Flat (raised only under the mouse) or raised look of every bound tool button.
    void setFlat(bool flat);
    static void setFlatLook(QAbstractButton *button, bool flat);

    // Runs an action as its button would.
    void trigger(const QString &actionName);
    void updateStates();

signals:
    // The printer set-up action; the program owns the printer.
    void printSetupRequested();

private:
    bool isEnabled(const QString &action) const;
    bool isDown(const QString &action) const;

    RichEdit *m_editor;
    QHash<QAbstractButton *, QString> m_actions;
    bool m_autoEnabling = true;
    bool m_canPaste = false; // the clipboard holds what the editor can paste
};

// Font names of the installed fonts; shows the font at the cursor. A click selects the name
// shown, so that typing replaces it. A typed name completes while typing and applies on Enter,
// a name from the list when picked: a name that is not installed is never applied, and the
// focus stays in the box until a name is.
class RichFontNameCombo : public QFontComboBox
{
    Q_OBJECT
public:
    explicit RichFontNameCombo(QWidget *parent = nullptr);
    void setEditor(RichEdit *editor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showCurrent();
    void apply(const QString &name);
    QPointer<RichEdit> m_editor;
};

// Font sizes " 8" to " 72"; shows the size at the cursor, selected by a click. A size picked
// from the list applies at once, a typed one (with or without the leading blank) on Enter or Tab.
class RichFontSizeCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit RichFontSizeCombo(QWidget *parent = nullptr);
    void setEditor(RichEdit *editor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showCurrent();
    // False when the text is no size.
    bool apply(const QString &text);
    QPointer<RichEdit> m_editor;
    bool m_typed = false; // the text was typed since the size at the cursor was shown
};

// The 16 standard colours for the text or its background.
class RichColorCombo : public QComboBox
{
    Q_OBJECT
public:
    enum class Kind { Text, Background };
    explicit RichColorCombo(Kind kind, QWidget *parent = nullptr);
    void setEditor(RichEdit *editor);
    Kind kind() const { return m_kind; }

private:
    void showCurrent();
    void apply(int index);
    Kind m_kind;
    QPointer<RichEdit> m_editor;
};
