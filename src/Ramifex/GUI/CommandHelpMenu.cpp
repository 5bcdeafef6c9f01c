/*
 * Builds a menu of ready-made script commands and puts the chosen one into an editor. A constant
 * table of titles and snippets feeds createCommandHelpMenu, which turns each row into a submenu
 * and each snippet into an action connected to the receiver. The receiver's slot, such as
 * MainWindow::insertText, passes its sender to insertSnippet, which recovers the snippet from that
 * action. The action's text is the only link between the two halves: no index or data is stored
 * with it.
 */
#include "Ramifex/GUI/CommandHelpMenu.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTextEdit>
#include <QVector>

namespace Ramifex {
namespace GUI {

namespace {

// One submenu: its title and its entries in display order. Each entry is both the label shown and
// the source of the inserted text.
struct SnippetMenu {
    const char* title;
    QStringList snippets;
};

// Titles and snippets are the language's own words: they are not translated.
const QVector<SnippetMenu>& snippetMenus()
{
    // Built on the first call and shared by every menu created later. In an entry, the first "//"
    // starts the remark, so a command that itself contained "//" would be inserted only up to
    // there.
    static const QVector<SnippetMenu> menus{
        {"Rule Modifiers", {"weight", "maxdepth", "maxdepth > newRule"}},
        {"Transformations",
         {"x 1 // translations", "y 1", "z 1", "rx 45 // rotate angle around x-axis", "ry 45", "rz 45", "hue 0.9",
          "sat 0.9", "brightness 0.9", "color white // static color", "color random // use color pool",
          "blend red 0.5 // blend color with strength 0.5", "alpha 0.9 // make transparent", "matrix ",
          "s 2 // uniform scaling", "s 1 1 1.2 // non-uniform scaling", "reflect",
          "fx // mirror in yz-plane", "fy", "fz"}},
        {"Set Commands",
         {"set maxdepth 100", "set maxobjects 100", "set maxsize 10 // maximum object size",
          "set minsize 0.1 // minimum object size", "set background #fff", "set seed 45"}},
        {"Exotic Set Commands",
         {"set seed initial // reset random seed", "set recursion depth // traverse depth-first",
          "set rng old // old random generator", "set syncrandom true"}},
        {"Set Colorpool Commands",
         {"set colorpool randomrgb", "set colorpool randomhue",
          "set colorpool list:orange,yellow,blue // sample from list",
          "set colorpool image:test.png // sample from image"}},
        {"Raytracer Commands",
         {"set raytracer::ambient-occlusion-samples 0 // turn off AO",
          "set raytracer::samples 4 // for anti-alias and DOF",
          "set raytracer::dof [0.4,0.1] // focal-plane distance, strength", "set raytracer::shadows false",
          "set raytracer::reflection 0.5", "set raytracer::phong [0.6,0.6,0.3]", "set raytracer::size [800x600]",
          "set raytracer::size [0x800] // auto-calc proper width",
          "set raytracer::size [800x0] // auto-calc proper height", "set raytracer::max-threads 2",
          "set raytracer::light [0,0,-29]", "set raytracer::voxel-steps 30", "set raytracer::max-depth 5"}},
        {"Camera Commands",
         {"set scale 0.5", "set pivot [0 0 0]", "set translation [0 0 -20]", "set rotation  [1 0 0 0 1 0 0 0 1]",
          "set perspective-angle 70"}},
        {"Preprocessor Commands",
         {"#define myAngle 45", "#define angle 20 (float:0-90) // create slider with default value 20",
          "#define iterations 20 (int:0-23) // create slider with default value 20"}},
        {"JavaScript Commands",
         {R"(Builder.load("system.vxl");)", R"(Builder.define("_rotation", 34);)", R"(Builder.prepend("sometext");)",
          R"(Builder.append("sometext");)", "Builder.build();", R"(Builder.renderToFile("out.png", overwrite);)",
          R"(Builder.raytraceToFile("out.png", overwrite);)",
          R"(Builder.templateRenderToFile("Sunflow-Colored.rendertemplate", "sunflow.sc", overwrite);)",
          R"(Builder.execute('"%JAVAPATH%/java"', '-Xmx1G -server -jar "%SUNFLOW%/sunflow.jar" sunflow.sc -nogui -o sunflow.png', true);)",
          "Builder.reset();", "Builder.setSize(640,0);"}},
    };
    return menus;
}

} // namespace

void createCommandHelpMenu(QMenu* menu, QWidget* receiver)
{
    const QList<QAction*> entries = menu->actions();
    // Fetched once, before the loop: each submenu goes in front of this same entry, which keeps
    // them in table order. Null makes the insert calls append, so an empty menu works too.
    QAction* before = entries.isEmpty() ? nullptr : entries.first();
    for (const SnippetMenu& snippetMenu : snippetMenus()) {
        auto* submenu = new QMenu(QString::fromLatin1(snippetMenu.title), menu);
        for (const QString& snippet : snippetMenu.snippets) {
            QAction* action = submenu->addAction(snippet);
            // By name: the window and the editors each have their own slot.
            QObject::connect(action, SIGNAL(triggered()), receiver, SLOT(insertText()));
        }
        menu->insertMenu(before, submenu);
    }
    menu->insertSeparator(before);
}

void insertSnippet(QTextEdit* editor, const QObject* sender)
{
    const auto* action = qobject_cast<const QAction*>(sender);
    // The cast gives null for a null sender or one that is not an action; the document then stays
    // untouched.
    if (!action)
        return;
    QString text = action->text();
    const int remark = text.indexOf(QLatin1String("//"));
    // For "rx 45 // rotate angle around x-axis" the remark starts at index 6, which leaves "rx 45
    // ". A snippet without a remark gives -1 and is kept whole.
    if (remark >= 0)
        text.truncate(remark);
    editor->insertPlainText(text);
}

} // namespace GUI
} // namespace Ramifex
