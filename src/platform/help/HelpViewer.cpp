/*
 * Runs the program's one help window. Free functions keep the folder setting, the single live
 * viewer and a class-name-to-context table in function-local statics. An application-wide filter
 * turns F1 into a context number for the focused widget and opens the viewer there. Each viewer
 * loads its own HelpBook when built and shows pages in a QTextBrowser. Its contents, index and
 * search tabs store the page name under pageRole, and every way of choosing a topic ends in
 * showPage.
 */
#include "HelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString &folderSetting()
{
    static QString folder;
    return folder;
}

// QPointer becomes null once the viewer is deleted, which closing does, so open never reuses a
// destroyed window.
QPointer<HelpViewer> &viewer()
{
    static QPointer<HelpViewer> instance;
    return instance;
}

QHash<QString, int> &windowContextTable()
{
    static QHash<QString, int> table;
    return table;
}

// Item data under this role is a page name, optionally with "#anchor", ready for showPage.
constexpr int pageRole = Qt::UserRole;

// Opens the help for the focused window when F1 is pressed anywhere in the program.
class F1Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false passes every other event on unchanged.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only unmodified F1 is taken; Shift+F1 and the like reach the widget as usual.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // Zero means no context was found, so the contents page is shown instead.
        const int context = HelpViewer::contextFor(static_cast<QWidget *>(watched));
        if (context > 0)
            HelpViewer::showContext(context);
        else
            HelpViewer::showContents();
        // Consuming the key keeps the watched widget from also handling F1.
        return true;
    }
};

} // namespace

void HelpViewer::setHelpFolder(const QString &folder)
{
    folderSetting() = folder;
}

QString HelpViewer::helpFolder()
{
    // With no folder set, the help is looked for in a "help" folder beside the executable.
    if (folderSetting().isEmpty())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/help/");
    return folderSetting();
}

HelpViewer *HelpViewer::current()
{
    return viewer();
}

void HelpViewer::installF1Handler(const QHash<QString, int> &windowContexts)
{
    // The table is replaced on each call, but the filter is installed once; a call made before the
    // application object exists stores the table only, and a later call installs the filter.
    windowContextTable() = windowContexts;
    static QPointer<F1Filter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new F1Filter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

int HelpViewer::contextFor(const QWidget *widget)
{
    // Walks from the widget up to its window; the first visible widget with a helpContext property
    // wins, so a hidden notebook page is passed over. Stopping at the window keeps a dialog from
    // inheriting its parent's context.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A notebook page counts only while it is the page shown.
        if (w->property("helpContext").isValid() && w->isVisible())
            return w->property("helpContext").toInt();
        if (w->isWindow())
            break;
    }
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return 0;
    // The window's own property is checked without regard to visibility, then the class-name
    // table; a window in neither gives 0.
    if (const int context = window->property("helpContext").toInt())
        return context;
    return windowContextTable().value(QString::fromLatin1(window->metaObject()->className()));
}

// A modal window blocks every window but its own children, so the help opened from one
// belongs to it for as long as it is open.
HelpViewer *HelpViewer::open()
{
    QWidget *owner = QApplication::activeModalWidget();
    HelpViewer *help = viewer();
    // A viewer owned by another window is dropped: hide removes it at once, while deleteLater
    // destroys it only when control returns to the event loop.
    if (help && help->parentWidget() != owner) {
        help->deleteLater();
        help->hide();
        help = nullptr;
    }
    if (!help)
        viewer() = help = new HelpViewer(owner);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

void HelpViewer::showContext(int context)
{
    HelpViewer *help = open();
    const QString page = help->m_book.pageForContext(context);
    // An unknown context, or one whose page file is missing, falls back to the contents page.
    help->showPage(page.isEmpty() ? HelpBook::ContentsPage : page);
}

void HelpViewer::showContents()
{
    HelpViewer *help = open();
    help->showPage(HelpBook::ContentsPage);
    // Index 0 is the Contents tab, the first one the constructor adds.
    help->m_navigation->setCurrentIndex(0);
}

HelpViewer::HelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_topic(new QTextBrowser(this))
    , m_navigation(new QTabWidget(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Scriblet Help"));
    resize(860, 600);
    // A failed load is tolerated here; the isLoaded check at the end shows a notice instead.
    m_book.load(helpFolder());
    m_topic->setObjectName(QStringLiteral("Topic"));
    m_topic->setOpenExternalLinks(true);
    // Relative links and images inside pages resolve against the help folder.
    m_topic->setSearchPaths({m_book.folder()});

    auto *tools = new QToolBar(this);
    QAction *back = tools->addAction(QStringLiteral("< &Back"), m_topic, &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("Back"));
    // Back and Forward start disabled and follow the browser's history signals from then on.
    back->setEnabled(false);
    QAction *forward
            = tools->addAction(QStringLiteral("&Forward >"), m_topic, &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("Forward"));
    forward->setEnabled(false);
    QAction *home = tools->addAction(
            QStringLiteral("&Contents"), this, [this] { showPage(HelpBook::ContentsPage); });
    home->setObjectName(QStringLiteral("ContentsPage"));
    connect(m_topic, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_topic, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_topic, &QTextBrowser::sourceChanged, this, [this](const QUrl &source) {
        // The title lookup uses only the file name of the shown URL, so any path or anchor is
        // ignored.
        setWindowTitle(QStringLiteral("Scriblet Help - ") + m_book.title(source.fileName()));
    });

    m_navigation->setObjectName(QStringLiteral("Navigation"));
    m_navigation->addTab(buildContentsTab(), QStringLiteral("C&ontents"));
    m_navigation->addTab(buildIndexTab(), QStringLiteral("&Index"));
    m_navigation->addTab(buildSearchTab(), QStringLiteral("&Search"));

    auto *split = new QSplitter(this);
    split->addWidget(m_navigation);
    split->addWidget(m_topic);
    split->setSizes({250, 610});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(split, 1);
    if (!m_book.isLoaded())
        showMissingHelp();
}

QWidget *HelpViewer::buildContentsTab()
{
    m_contents = new QTreeWidget(this);
    m_contents->setObjectName(QStringLiteral("ContentsTree"));
    m_contents->setHeaderHidden(true);
    QList<QTreeWidgetItem *> parents;
    for (const HelpTopic &topic : m_book.contents()) {
        // parents holds the latest item at each depth; cutting it to the topic's level and
        // appending builds the tree. Levels 0,1,1,0 give A on top, B and C under A, and D on top.
        // A jump from 0 to 2 attaches to the deepest existing parent.
        parents.resize(qMin<qsizetype>(parents.size(), topic.level));
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(m_contents)
                                       : new QTreeWidgetItem(parents.last());
        item->setText(0, topic.title);
        item->setData(0, pageRole, topic.page);
        parents.append(item);
    }
    m_contents->expandAll();
    // Both activation and a single click open the topic.
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        showPage(item->data(0, pageRole).toString());
    });
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        showPage(item->data(0, pageRole).toString());
    });
    return m_contents;
}

QWidget *HelpViewer::buildIndexTab()
{
    auto *tab = new QWidget(this);
    m_indexFilter = new QLineEdit(tab);
    m_indexFilter->setObjectName(QStringLiteral("IndexFilter"));
    m_indexFilter->setPlaceholderText(QStringLiteral("Type the word you look for"));
    m_indexList = new QListWidget(tab);
    m_indexList->setObjectName(QStringLiteral("IndexList"));
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_indexFilter);
    layout->addWidget(m_indexList, 1);
    // An empty filter matches every key, so the full index is listed at first.
    fillIndex(QString());
    connect(m_indexFilter, &QLineEdit::textChanged, this, &HelpViewer::fillIndex);
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        // Enter opens the first listed entry, so typing a keyword and pressing Enter jumps
        // straight to it.
        if (m_indexList->count() > 0)
            showPage(m_indexList->item(0)->data(pageRole).toString());
    });
    connect(m_indexList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        showPage(item->data(pageRole).toString());
    });
    connect(m_indexList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        showPage(item->data(pageRole).toString());
    });
    return tab;
}

// One line per keyword and page; a keyword on several pages names each page's title.
void HelpViewer::fillIndex(const QString &filter)
{
    m_indexList->clear();
    const QMap<QString, QStringList> index = m_book.index();
    for (auto entry = index.begin(); entry != index.end(); ++entry) {
        if (!entry.key().startsWith(filter, Qt::CaseInsensitive))
            continue;
        for (const QString &page : entry.value()) {
            QString text = entry.key();
            // A keyword "printing" on two pages lists as "printing - <title of each page>", so the
            // two lines can be told apart.
            if (entry.value().size() > 1)
                text += QStringLiteral(" - ") + m_book.title(page);
            auto *item = new QListWidgetItem(text, m_indexList);
            item->setData(pageRole, page);
        }
    }
}

QWidget *HelpViewer::buildSearchTab()
{
    auto *tab = new QWidget(this);
    m_searchText = new QLineEdit(tab);
    m_searchText->setObjectName(QStringLiteral("SearchText"));
    auto *find = new QPushButton(QStringLiteral("&List Topics"), tab);
    find->setObjectName(QStringLiteral("SearchCMD"));
    m_searchResults = new QListWidget(tab);
    m_searchResults->setObjectName(QStringLiteral("SearchResults"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_searchText, 1);
    row->addWidget(find);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(row);
    layout->addWidget(m_searchResults, 1);
    connect(find, &QPushButton::clicked, this, &HelpViewer::runSearch);
    connect(m_searchText, &QLineEdit::returnPressed, this, &HelpViewer::runSearch);
    connect(m_searchResults, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        showPage(item->data(pageRole).toString());
    });
    connect(m_searchResults, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        showPage(item->data(pageRole).toString());
    });
    return tab;
}

void HelpViewer::runSearch()
{
    m_searchResults->clear();
    const QStringList found = m_book.search(m_searchText->text());
    for (const QString &page : found) {
        auto *item = new QListWidgetItem(m_book.title(page), m_searchResults);
        item->setData(pageRole, page);
    }
    if (found.isEmpty())
        new QListWidgetItem(QStringLiteral("No topic holds these words."), m_searchResults);
}

void HelpViewer::showPage(const QString &page)
{
    // Without pages, the missing-help notice stays in place instead of an empty page.
    if (!m_book.isLoaded())
        return;
    QUrl url = QUrl::fromLocalFile(m_book.path(page));
    // "print.html#margins" opens print.html with fragment "margins", so the browser scrolls to
    // that anchor.
    if (const qsizetype hash = page.indexOf(u'#'); hash >= 0)
        url.setFragment(page.mid(hash + 1));
    m_topic->setSource(url);
}

QString HelpViewer::currentPage() const
{
    const QUrl source = m_topic->source();
    QString page = source.fileName();
    // The page is rebuilt in the same "file#anchor" form that showPage accepts.
    if (source.hasFragment())
        page += u'#' + source.fragment();
    return page;
}

void HelpViewer::showMissingHelp()
{
    // The folder path is HTML-escaped so characters such as '&' or '<' in it display literally.
    m_topic->setHtml(QStringLiteral("<h2>Help is not installed</h2><p>The help pages were "
                                    "expected in the folder <b>%1</b>, which holds no "
                                    "contents page. Install the program again to restore "
                                    "them.</p>")
                             .arg(m_book.folder().toHtmlEscaped()));
}
