import org.sunflow.SunflowAPI;
import org.sunflow.core.display.FileDisplay;
import org.sunflow.core.parser.SCParser;

// Renders a Sunflow scene file to an image with the scene parser that
// Debian's sunflow command no longer loads files through.
// Usage: SunflowSceneRenderer SCENE.sc IMAGE.png
public class SunflowSceneRenderer {
    public static void main(String[] args) {
        if (args.length != 2) {
            System.err.println("usage: SunflowSceneRenderer SCENE.sc IMAGE.png");
            System.exit(2);
        }
        SunflowAPI api = new SunflowAPI();
        if (!new SCParser().parse(args[0], api)) {
            System.err.println("Sunflow could not parse " + args[0]);
            System.exit(1);
        }
        // Two threads keep a shared test machine responsive.
        api.parameter("threads", 2);
        api.options(SunflowAPI.DEFAULT_OPTIONS);
        api.render(SunflowAPI.DEFAULT_OPTIONS, new FileDisplay(args[1]));
    }
}
