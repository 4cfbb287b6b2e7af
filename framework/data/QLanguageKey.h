// QLanguageKey: the keys of the texts that code looks up (texts placed in the screens'
// templates name their keys there). Every key here must have a text in every language's
// tables under DateFile/; a test checks that.
#pragma once

#include <string>
#include <vector>

struct QLanguageKey {
    inline static const std::string Hello = "hello";

    // Numbers and prices (Common).
    inline static const std::string NumThousand = "num.thousand";
    inline static const std::string NumMillion = "num.million";
    inline static const std::string NumBillion = "num.billion";
    inline static const std::string NumDecimal = "num.decimal";
    inline static const std::string Price = "num.price";  ///< {0}: the amount

    // Skins.
    inline static const std::string SkinUse = "skins.use";
    inline static const std::string SkinInUse = "skins.inUse";

    // Daily sign-in and the reward display.
    inline static const std::string SignInDone = "signIn.done";
    inline static const std::string SignInFetchingTime = "signIn.fetchingTime";
    inline static const std::string SignInUnknownTime = "signIn.unknownTime";
    inline static const std::string UsingBall = "using.ball";
    inline static const std::string UsingSkin = "using.skin";

    // The run: buff banners, the revive and quit popups.
    inline static const std::string BuffIce = "run.buffIce";
    inline static const std::string BuffSpeed = "run.buffSpeed";
    inline static const std::string BuffFirePower = "run.buffFirePower";
    inline static const std::string ReviveButton = "revive.button";
    inline static const std::string ReviveFree = "revive.free";
    inline static const std::string RevivePaid = "revive.paid";
    inline static const std::string ReviveCountdown = "revive.countdown";
    inline static const std::string ReviveWaiting = "revive.waiting";
    inline static const std::string QuitAgain = "quit.again";
    inline static const std::string QuitSaved = "quit.saved";
    inline static const std::string QuitUnsaved = "quit.unsaved";
    inline static const std::string QuitNotKept = "quit.notKept";
    inline static const std::string QuitCancel = "quit.cancel";
    inline static const std::string QuitConfirm = "quit.confirm";
    inline static const std::string QuitWait = "quit.wait";
    inline static const std::string QuitAnyway = "quit.anyway";

    // The host's payment question (the desktop's overlay; the page has its own copy).
    inline static const std::string HostTitle = "host.title";
    inline static const std::string HostQuestion = "host.question";  ///< {0} price, {1} product
    inline static const std::string HostConfirm = "host.confirm";
    inline static const std::string HostCancel = "host.cancel";
    /// "product.<key>.name" and "product.<key>.description": a product as the player reads it.
    static std::string ProductName(const std::string& key) { return "product." + key + ".name"; }
    static std::string ProductDescription(const std::string& key) {
        return "product." + key + ".description";
    }

    /// "notice.<key>.title" and "notice.<key>.body": a notice (engine NoticeText.key) as the
    /// player reads it.
    static std::string NoticeTitle(const std::string& key) { return "notice." + key + ".title"; }
    static std::string NoticeBody(const std::string& key) { return "notice." + key + ".body"; }

    /// Every key above (the product and notice keys excepted), for the completeness check.
    static std::vector<std::string> All() {
        return {NumThousand,  NumMillion, NumBillion,  NumDecimal,         Price,
                SkinUse,      SkinInUse,  SignInDone,  SignInFetchingTime, SignInUnknownTime,
                UsingBall,    UsingSkin,  BuffIce,     BuffSpeed,          BuffFirePower,
                ReviveButton, ReviveFree, RevivePaid,  ReviveCountdown,    ReviveWaiting,
                QuitAgain,    QuitSaved,  QuitUnsaved, QuitNotKept,        QuitCancel,
                QuitConfirm,  QuitWait,   QuitAnyway,  HostTitle,          HostQuestion,
                HostConfirm,  HostCancel};
    }
};
