// BoardSharing.h: sharing the board in play as a link.
//
// The board is written as a level file (with its recording), read back into a throw-away root
// to check it, posted to the board upload endpoint ("<upload host>/dev/uploadLevel"), whose reply
// names its content id; a deep link carrying that id is made through the link service and handed
// to the share sheet. Whoever opens the link gets the board (Game::LoadLevelByContentId).
//
// Checks before anything is sent: a connection ("No Connection"), the production limit of
// kMaxSharesInProduction links ("Can't create additional shareable links"), a board with pieces
// ("Add elements to the board ..."); the first share of an install shows a notice once. During
// the upload the board is not interactive and the busy overlay is up. Every later failure (a
// board larger than a level file may be, the upload, a reply whose content id is missing or not
// a valid id, the link) is reported and ends in "We had a problem creating a shareable link",
// leaving the board as it was. The share counter grows with each successful upload.
//
// Main thread; the operations are asynchronous steps awaited across frames.
#pragma once

#include "engine/async/Task.h"

#include <functional>
#include <optional>
#include <string>

namespace Solvane {

class BoardSharing {
public:
    // Links an install may make in production.
    static constexpr int kMaxSharesInProduction = 100;
    // The upload endpoint's path on the upload host.
    static constexpr const char* kUploadPath = "/dev/uploadLevel";

    // The whole share of the board in play (the HUD's share button, the record panel).
    static engine::Task<void> ShareCurrentLevelFullExperience();
    // The recorded pieces back at their first poses, recording stopped, then the board shared
    // with its recording (started, not awaited: the task is returned for callers that wait).
    static engine::Task<void> ShareRecording();

    // The board in play uploaded ("shared_levels.upload_*"); its content id, or none on any failure.
    static engine::Task<std::optional<std::string>> UploadCurrentLevel();
    // Reads a level file back into a throw-away root; tells the player when it does not read.
    static engine::Task<void> ValidateSerialization(std::string serData);
    // Posts a level file to the upload endpoint; the reply's content id. Throws for a network or
    // HTTP error, a reply that is not {"content_id": text}.
    static engine::Task<std::string> UploadAndGetContentID(std::string serializedLevel);

    // The upload endpoint's address.
    static std::string UploadUrl();
    // The domain links are made on (identity setting "link_domain").
    static std::string LinkDomain();
    // The link to share for a content id: the `deeplink_url` template (every "CID" replaced by
    // the id) when set, else `created`.
    static std::string LinkFor(const std::string& contentId, const std::string& created);

    // Every link handed to the share sheet also goes here (the headless run writes it out).
    static inline std::function<void(const std::string& link)> OnLinkShared;
};

} // namespace Solvane
