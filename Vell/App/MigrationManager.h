#pragma once

namespace vell {

// Brings the settings that earlier versions stored up to date, at launch, before anything reads them. This form
// has nothing to migrate yet.
class MigrationManager {
public:
    void migrateAll() {}
};

}  // namespace vell
