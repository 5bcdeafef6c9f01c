#pragma once

#include "Ramifex/GUI/BuildPipeline.h"

#include <QString>

namespace Ramifex {
namespace Model {
namespace Rendering {
class ObjRenderer;
}
} // namespace Model
namespace GUI {

class MainWindow;

// The OBJ export command: asks for its options and the file, builds the
// current tab's script with the seed box's seed into an ObjRenderer and
// writes the groups. The viewer, the seed box and the editor stay as they
// are; a failure is only logged.
class ObjExport {
public:
    // `pipeline` is the window's build road; the window has a tab open.
    ObjExport(MainWindow* window, BuildPipeline pipeline);

    void run();

private:
    void write(Model::Rendering::ObjRenderer& renderer, const QString& fileName);

    MainWindow* window;
    BuildPipeline pipeline;
};

} // namespace GUI
} // namespace Ramifex
