.pragma library

// What a hand-over message asks of this client. Anyone in the room can
// send such a map addressed to anyone, so an answer counts only from the
// teacher this client asked while that request waits, and "finished" only
// from the teacher whose request this client accepted.
//
// state: { myUserID, askedUserID, acceptedFromUserID, exchanging }
// Returns one of "remember-asked", "ask", "accepted", "rejected", "take-over"
// or "ignore".
function decide(state, info) {
    var status = info.exchangeStatus
    if (info.userID === state.myUserID)
        return status === "unknown" ? "remember-asked" : "ignore"
    if (info.destUserID !== state.myUserID)
        return "ignore"
    if (status === "unknown")
        return "ask"
    if (status === "accepted" || status === "rejected") {
        if (!state.exchanging || state.askedUserID === "" || info.userID !== state.askedUserID)
            return "ignore"
        return status
    }
    if (status === "finished")
        return state.acceptedFromUserID !== "" && info.userID === state.acceptedFromUserID ? "take-over" : "ignore"
    return "ignore"
}
