/*
 * Bundles what the launch part adds to the app into one AppLibrary value: its settings, its scene
 * components and its startup command. The three callbacks capture nothing and reach their
 * registries through singletons, so they do their work when called, not while the library is being
 * built.
 */
#include "app/launch/LaunchLibrary.h"

#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/launch/AppScaffold.h"
#include "app/launch/LaunchError.h"
#include "app/launch/LaunchValidator.h"
#include "app/launch/StartupCommands.h"
#include "app/launch/ViewHome.h"
#include "app/launch/ViewSplash.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

AppLibrary LaunchLibrary() {
    AppLibrary library;
    library.name = "launch";
    library.declareSettings = [] {
        using K = Engine::Settings::Kind;
        auto& s = Engine::Settings::Instance();
        // AppScaffold::Configure parses the chosen text with ParseViewName. The list of choices
        // comes from the same FrameworkEnums, so a new view needs no change here.
        s.Declare("scaffold.viewAfterSplash", K::Choice, "the view that follows the splash",
                  FrameworkEnums::ViewNames());
        s.Declare("scaffold.persistentBundle", K::Choice, "the bundle that is never unloaded",
                  FrameworkEnums::BundleTypeNames());
        // This switch and the next are read by AppScaffold::Configure ahead of the scene's
        // showLogs and showWarnings, and Awake turns them into the log filter.
        s.Declare("scaffold.showLogs", K::Bool, "write information lines");
        s.Declare("scaffold.showWarnings", K::Bool, "write warnings");
        s.Declare("splash.minDelay", K::Float, "least seconds the splash stays after animating in").AtLeast(0);
        // LaunchValidator::Configure takes this value ahead of the scene's minAndroidMemoryMB. A
        // limit of 0 lets any device through, as long as the reported memory is not negative.
        s.Declare("launch.minMemoryMB", K::Int, "least system memory in MB").AtLeast(0);
        s.Declare("device.memoryMB", K::Int, "system memory the device reports, in MB").AtLeast(0);
        s.Declare("device.safeArea", K::Text, "safe area X,Y,W,H in window pixels from the top-left corner (fakes a notch)");
        s.Declare("clock.utcStart", K::Text, "the wall time at start, ISO 8601 (2026-12-25T04:59:00Z); then the run's clock moves it");
        // The value is a probability, so both ends of the range have a plain meaning: 0 fills
        // nothing and 1 fills every request not failed for another reason.
        s.Declare("ads.fill", K::Float, "the chance that the test ad network fills a request (0: every request fails with \"no fill\")").Between(0, 1);
        s.Declare("ads.loadSeconds", K::Float, "seconds from an ad request to its loaded or failed event").AtLeast(0);
        s.Declare("ads.failUnits", K::Text, "ad units, comma-separated, whose requests fail with \"ad unit failed\"");
        s.Declare("ads.showSeconds", K::Float, "the countdown of a shown test ad, in seconds").AtLeast(0);
    };
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        // The text is the key under which the registry knows the type, so renaming a class must
        // leave the text alone or change its users too.
        registry.Register<AppScaffold>("AppScaffold");
        registry.Register<LaunchValidator>("LaunchValidator");
        registry.Register<LaunchError>("LaunchError");
        registry.Register<ViewSplash>("ViewSplash");
        registry.Register<ViewHome>("ViewHome");
    };
    library.registerCommands = [] {
        // Binds the command sequence to the notification name; nothing is started here.
        Mvc::Facade::Instance().RegisterCommand<InitializeApplicationCommandSequence>(Commands::INITIALIZE_APPLICATION);
    };
    return library;
}

}  // namespace Obrin::QELWorld
