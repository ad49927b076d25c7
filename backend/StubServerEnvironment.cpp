/*
 * Keeps one process-wide factory that SetServiceFactory replaces and NewService calls for each new
 * service, so a factory has to be installed before the first NewService, which otherwise throws.
 */
#include "backend/StubServerEnvironment.h"

#include <stdexcept>

#include "backend/DataService.h"

namespace Velmor {
namespace {

StubServerEnvironment::ServiceFactory& StubFactory() {
    // Created on first use, so it is ready even when installed during another file's static
    // initialisation.
    static StubServerEnvironment::ServiceFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<DataService> StubServerEnvironment::NewService() {
    if (!StubFactory()) {
        throw std::logic_error("No local back end is installed to serve the Stub environment");
    }
    return StubFactory()();
}

void StubServerEnvironment::SetServiceFactory(ServiceFactory factory) {
    StubFactory() = std::move(factory);
}

}  // namespace Velmor
