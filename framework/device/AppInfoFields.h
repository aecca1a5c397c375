// AppInfoFields.h: the advertising and attribution identifiers of AppInfo, as one list.
// X(name) for the public ids (empty: the slot is not served); S(name) for the secrets, which
// come only from the environment or the untracked secrets file and are never logged.
#pragma once

// Holds bare names and declares nothing by itself: a user passes in a macro that is applied to
// every entry. AppInfo passes one that turns a name into a static string member, so an entry added
// here becomes a field, with the same spelling, without an edit to the class. Entries have no
// separator between them, so the passed macro has to bring its own, such as the semicolon in
// AppInfo's. Each line except the last of a list must end in a backslash, or the list stops there.
#define ZAN_APPINFO_IDS(X) \
    X(videoads_ios_id) \
    X(videoads_android_id) \
    X(admob_adunit_ios_banner) \
    X(admob_adunit_ios_interstitial) \
    X(admob_adunit_ios_interstitial_single) \
    X(admob_adunit_ios_interstitial_roundrobin) \
    X(admob_adunit_ios_interstitial_backfill) \
    X(admob_adunit_ios_interstitial_alt) \
    X(admob_adunit_ios_interstitial_mediation_root) \
    X(admob_adunit_ios_interstitial_mediation_root_B) \
    X(admob_adunit_ios_rewarded) \
    X(admob_adunit_ios_native) \
    X(admob_adunit_android_banner) \
    X(admob_adunit_android_interstitial) \
    X(admob_adunit_android_interstitial_single) \
    X(admob_adunit_android_interstitial_roundrobin) \
    X(admob_adunit_android_interstitial_backfill) \
    X(admob_adunit_android_interstitial_alt) \
    X(admob_adunit_android_interstitial_mediation_root) \
    X(admob_adunit_android_interstitial_mediation_root_B) \
    X(admob_adunit_android_rewarded) \
    X(admob_adunit_android_native) \
    X(fban_adunit_interstitial_ios) \
    X(fban_adunit_interstitial_android) \
    X(fban_adunit_interstitial_single_ios) \
    X(fban_adunit_interstitial_single_android) \
    X(fban_adunit_interstitial_roundrobin_ios) \
    X(fban_adunit_interstitial_roundrobin_android) \
    X(fban_adunit_interstitial_backfill_ios) \
    X(fban_adunit_interstitial_backfill_android) \
    X(fban_adunit_interstitial_bf_head_ios) \
    X(fban_adunit_interstitial_bf_head_android) \
    X(fban_adunit_interstitial_al_head_ios) \
    X(fban_adunit_interstitial_al_head_android) \
    X(fban_adunit_interstitial_mediation_sub_ios) \
    X(fban_adunit_interstitial_mediation_sub_android) \
    X(fban_adunit_interstitial_mediation_sub_B_ios) \
    X(fban_adunit_interstitial_mediation_sub_B_android) \
    X(fban_adunit_rewarded_ios) \
    X(fban_adunit_rewarded_android) \
    X(ironsource_adunit_ios_interstitial) \
    X(ironsource_adunit_ios_interstitial_single) \
    X(ironsource_adunit_ios_interstitial_roundrobin) \
    X(ironsource_adunit_ios_interstitial_backfill) \
    X(ironsource_adunit_ios_interstitial_alt) \
    X(ironsource_adunit_ios_interstitial_mediation_sub) \
    X(ironsource_adunit_ios_rewarded) \
    X(ironsource_adunit_android_interstitial) \
    X(ironsource_adunit_android_interstitial_single) \
    X(ironsource_adunit_android_interstitial_roundrobin) \
    X(ironsource_adunit_android_interstitial_backfill) \
    X(ironsource_adunit_android_interstitial_alt) \
    X(ironsource_adunit_android_interstitial_mediation_sub) \
    X(ironsource_adunit_android_rewarded) \
    X(ironsource_instance_id_android_med_root) \
    X(ironsource_instance_id_ios_med_root) \
    X(kochava_andorid_app_guid) \
    X(kochava_ios_app_guid)

// Kept as a second list so that code which expands the public ids, say to print them, does not
// pick these up. The split exists only at expansion: AppInfo runs both lists through the same
// macro, and the resulting members are plain strings with nothing to mark them as secret. A name
// placed in both lists would be declared twice in AppInfo and fail to compile.
#define ZAN_APPINFO_SECRETS(S) \
    S(ironsource_appKey_ios) \
    S(ironsource_appKey_android) \
    S(ironsource_appKey_android_B) \
    S(ironsource_appKey_android_C) \
    S(adjust_app_token)
