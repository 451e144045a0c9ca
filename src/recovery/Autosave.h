#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

class RecoveryFolder;
class RichEdit;

// Writes a modified letter to this run's recovery folder at an interval, never over the
// user's own file. Saving, starting a new letter or closing the editor removes the copy; a
// run that ends without closing leaves it for the next start to offer.
class Autosave : public QObject
{
    Q_OBJECT
public:
    // A child of the editor: it goes, and takes its copy with it, when the editor goes.
    Autosave(RichEdit &editor, const QString &recoveryRoot);
    ~Autosave() override;

    // 0 turns autosave off.
    void setIntervalSeconds(int seconds);
    int intervalSeconds() const;
    // Writes the copy now when the letter is modified and changed since the last copy.
    void writeNow();
    // This run's folder, "" until the first copy.
    QString folderPath() const;

    // The interval the settings ask for: "OPTIONS"/"Autosave Minutes" (default 2), or the
    // seconds in SCRIBLET_AUTOSAVE_SECONDS when that is set.
    static int configuredSeconds();

private:
    void tick();
    void modificationChanged(bool modified);

    RichEdit &m_editor;
    QString m_root;
    std::unique_ptr<RecoveryFolder> m_folder;
    QTimer m_timer;
    bool m_changedSinceCopy = false;
};
