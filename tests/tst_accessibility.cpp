#include "mainwindow.h"
#include "separators.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace dimvaro;

// What a screen reader finds in the window: the accessible tree that Qt
// builds from the widgets, walked from the window down.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everythingReachedIsNamed_data();
    void everythingReachedIsNamed();
    void names_data();
    void names();
    void labelsNameTheBoxBesideThem_data();
    void labelsNameTheBoxBesideThem();
    void labelBuddies_data();
    void labelBuddies();

private:
    void selectPage(int index);

    std::unique_ptr<MainWindow> m_window;
};

namespace {

struct Node
{
    QAccessible::Role role;
    QString name;
    QString objectName; // empty for a tab, which is no object of its own
    bool visible;
};

void collect(QAccessibleInterface *node, QList<Node> &nodes)
{
    const QObject *object = node->role() == QAccessible::PageTab ? nullptr : node->object();
    nodes << Node{node->role(), node->text(QAccessible::Name),
                  object ? object->objectName() : QString(), !node->state().invisible};
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), nodes);
}

QList<Node> accessibleTree(QWidget *window)
{
    QList<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
}

// What the user reaches and a screen reader must name: boxes, buttons,
// tabs and the picture.
bool mustBeNamed(QAccessible::Role role)
{
    return role == QAccessible::EditableText || role == QAccessible::Button
        || role == QAccessible::PageTab || role == QAccessible::Graphic;
}

} // namespace

void TestAccessibility::init()
{
    m_window = std::make_unique<MainWindow>(separatorsFor(u'.'));
    m_window->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAccessibility::cleanup()
{
    m_window.reset();
}

void TestAccessibility::selectPage(int index)
{
    m_window->findChild<QTabWidget *>(u"MultiPage1"_qs)->setCurrentIndex(index);
}

void TestAccessibility::everythingReachedIsNamed_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("namedCount");
    // Tabs, then the page's boxes, buttons and the picture.
    QTest::newRow("centimetres to pixels") << 0 << 4 + 5 + 1 + 1;
    QTest::newRow("pixels to centimetres") << 1 << 4 + 5 + 2 + 1;
    QTest::newRow("print format") << 2 << 4 + 6 + 3 + 1; // and the list of formats, below
    QTest::newRow("instructions") << 3 << 4 + 1 + 0 + 1;
}

void TestAccessibility::everythingReachedIsNamed()
{
    QFETCH(int, page);
    QFETCH(int, namedCount);
    selectPage(page);
    QStringList names;
    QStringList tabs;
    for (const Node &node : accessibleTree(m_window.get())) {
        if (!node.visible || !mustBeNamed(node.role) || node.objectName.startsWith(u"Scroll"))
            continue;
        QVERIFY2(!node.name.trimmed().isEmpty(), qPrintable(node.objectName));
        // A bare label text such as "Altezza:" does not say which height.
        QVERIFY2(!node.name.endsWith(u':'), qPrintable(node.name));
        names << node.name;
        if (node.role == QAccessible::PageTab)
            tabs << node.name;
    }
    QCOMPARE(tabs, QStringList({"Da cm a pixel", "Da pixel a cm", "Da pixel a dpi", "Istruzioni"}));
    QCOMPARE(names.size(), namedCount);
    // On each page a screen reader user can tell every control apart.
    names.removeDuplicates();
    QCOMPARE(names.size(), namedCount);
}

void TestAccessibility::names_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("height entry in cm") << 0 << "Text2" << QAccessible::EditableText << "Altezza in centimetri";
    QTest::newRow("width result in pixels") << 0 << "Text4" << QAccessible::EditableText << "Larghezza in pixel";
    QTest::newRow("first resolution") << 0 << "Text3" << QAccessible::EditableText << "Risoluzione in dpi";
    QTest::newRow("first button") << 0 << "Command1" << QAccessible::Button << "Calcola i pixel";
    QTest::newRow("width entry in pixels") << 1 << "Text7" << QAccessible::EditableText << "Larghezza in pixel";
    QTest::newRow("height result in cm") << 1 << "Text8" << QAccessible::EditableText << "Altezza in centimetri";
    QTest::newRow("second resolution") << 1 << "Text10" << QAccessible::EditableText << "Risoluzione in dpi";
    QTest::newRow("second button") << 1 << "Command2" << QAccessible::Button << "Calcola i centimetri";
    QTest::newRow("image height") << 2 << "Text12" << QAccessible::EditableText << "Altezza dell'immagine in pixel";
    // On Linux Qt names a list box by its current entry, and the label
    // "Formato:" beside it by the relation of label to box.
    QTest::newRow("format list") << 2 << "Combo1" << QAccessible::ComboBox << "Personalizzato";
    QTest::newRow("print width") << 2 << "Text14" << QAccessible::EditableText << "Larghezza di stampa in centimetri";
    QTest::newRow("third button") << 2 << "Command3" << QAccessible::Button << "Calcola la risoluzione";
    QTest::newRow("resolution that fits") << 2 << "Text16" << QAccessible::EditableText << "Risoluzione con l'immagine intera nel formato";
    QTest::newRow("instructions") << 3 << "Text11" << QAccessible::EditableText << "Testo delle istruzioni";
    QTest::newRow("picture") << 0 << "Picture1" << QAccessible::Graphic << "Logo di Dimvaro";
    QTest::newRow("tab strip") << 0 << "MultiPage1" << QAccessible::Client << "Pagine";
    // The window itself: an application window, named by its caption.
    QTest::newRow("window") << 0 << "Form1" << QAccessible::Window << "Dimvaro 1.0";
}

void TestAccessibility::names()
{
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    selectPage(page);
    const QList<Node> nodes = accessibleTree(m_window.get());
    const auto node = std::find_if(nodes.begin(), nodes.end(),
                                   [&](const Node &n) { return n.objectName == control; });
    QVERIFY(node != nodes.end());
    QVERIFY(node->visible);
    QCOMPARE(node->role, role);
    QCOMPARE(node->name, name);
}

void TestAccessibility::labelsNameTheBoxBesideThem_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("boxCount");
    QTest::newRow("centimetres to pixels") << 0 << 5;
    QTest::newRow("pixels to centimetres") << 1 << 5;
    QTest::newRow("print format") << 2 << 6;
}

void TestAccessibility::labelsNameTheBoxBesideThem()
{
    QFETCH(int, page);
    QFETCH(int, boxCount);
    selectPage(page);
    int boxes = 0;
    for (QLineEdit *box : m_window->findChildren<QLineEdit *>()) {
        if (!box->isVisibleTo(m_window.get()))
            continue;
        ++boxes;
        // The label on the box's line, nearest on its left.
        QLabel *beside = nullptr;
        for (QLabel *label : box->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->y() == box->y() && label->x() < box->x()
                && (!beside || label->x() > beside->x()))
                beside = label;
        }
        QVERIFY2(beside, qPrintable(box->objectName()));
        QCOMPARE(beside->buddy(), box);
        // The screen reader hears of it as the box's label.
        QAccessibleInterface *boxNode = QAccessible::queryAccessibleInterface(box);
        QAccessibleInterface *labelNode = QAccessible::queryAccessibleInterface(beside);
        bool labelled = false;
        for (const auto &[other, relation] : boxNode->relations(QAccessible::Label))
            labelled = labelled || other == labelNode;
        QVERIFY2(labelled, qPrintable(box->objectName()));
        QVERIFY(!beside->text().contains(u'&'));
    }
    QCOMPARE(boxes, boxCount);
}

void TestAccessibility::labelBuddies_data()
{
    QTest::addColumn<QList<int>>("pages"); // shown in turn
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("box");
    // "Da pixel a cm": its own labels, and the resolution frame's label,
    // which it shares with the page before.
    QTest::newRow("pixel height") << QList<int>{1} << "Label7" << "Text6";
    QTest::newRow("pixel width") << QList<int>{1} << "Label6" << "Text7";
    QTest::newRow("resolution") << QList<int>{1} << "Label3" << "Text10";
    QTest::newRow("height in cm") << QList<int>{1} << "Label9" << "Text8";
    QTest::newRow("width in cm") << QList<int>{1} << "Label8" << "Text9";
    // The shared label follows the resolution box that shows.
    QTest::newRow("resolution, first page") << QList<int>{0} << "Label3" << "Text3";
    QTest::newRow("resolution, back on the first page") << QList<int>{1, 0} << "Label3" << "Text3";
    QTest::newRow("resolution, by way of the print format") << QList<int>{1, 2, 1} << "Label3" << "Text10";
    QTest::newRow("resolution, from the instructions") << QList<int>{3, 1} << "Label3" << "Text10";
    // A list box has its label too.
    QTest::newRow("format list") << QList<int>{2} << "Label20" << "Combo1";
}

void TestAccessibility::labelBuddies()
{
    QFETCH(QList<int>, pages);
    QFETCH(QString, label);
    QFETCH(QString, box);
    for (int page : pages)
        selectPage(page);
    auto *labelWidget = m_window->findChild<QLabel *>(label);
    QWidget *boxWidget = m_window->findChild<QWidget *>(box);
    QVERIFY(labelWidget && boxWidget);
    QVERIFY(labelWidget->isVisibleTo(m_window.get()));
    QVERIFY(boxWidget->isVisibleTo(m_window.get()));
    QCOMPARE(labelWidget->buddy(), boxWidget);
    // A screen reader hears of the label as the box's.
    QAccessibleInterface *labelNode = QAccessible::queryAccessibleInterface(labelWidget);
    const auto relations = QAccessible::queryAccessibleInterface(boxWidget)->relations(QAccessible::Label);
    QVERIFY(std::any_of(relations.cbegin(), relations.cend(),
                        [labelNode](const auto &relation) { return relation.first == labelNode; }));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
