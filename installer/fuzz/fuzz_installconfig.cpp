// One of the three configuration files (HX_FUZZ_PARSER: 0 onlineConfig.xml,
// 1 update.xml, 2 installConfig.xml), then every getter.

#include "fuzzinput.h"
#include "hxinstallconfig.h"

// Feeds one input, through a file path, to the parser chosen when the target is compiled, then
// reads the values back. The parser's result is ignored, so the getters also run on what a failed
// parse leaves behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzInputFile(data, size);
    HxInstallConfig config;
#if HX_FUZZ_PARSER == 0
    config.parseOnlineConfigXml(path);
#elif HX_FUZZ_PARSER == 1
    config.parseUpdateConfigXml(path);
#else
    config.parseInstallConfigXml(path);
#endif
    const QString prefix = config.prefixDir();
    // A prefix must be empty or end in a separator: "C:/App/" passes, "C:/App" aborts.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('\\')))
        std::abort();
    const QString values[] = {config.appName(),       config.updateConfigFile(), config.fileCheckConfig(),
                              config.installConfig(), config.server(),           config.version(),
                              config.displayName(),   config.displayVersion(),   config.publisher(),
                              config.urlInfoAbout(),  config.appLauncher(),      config.desktopLink(),
                              config.startDir(),      config.startLink(),        config.regeditDir(),
                              config.uninstall(),     config.invokeRegedit()};
    Q_UNUSED(values);
    return 0;
}
