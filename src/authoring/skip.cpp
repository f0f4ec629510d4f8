/*
 * Ends the running test by throwing a SkipRequest with the reason.
 */
#include "quarv/skip.hpp"

#include <utility>

namespace quarv {

void skip(std::string reason) { throw detail::SkipRequest{std::move(reason)}; }

}  // namespace quarv
