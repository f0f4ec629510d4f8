#include "cli/quarv_settings.hpp"

namespace quarv::detail {

Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env) {
    (void)env;
    QuarvSettings settings;
    return settings;
}

}  // namespace quarv::detail
