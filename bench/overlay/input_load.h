#pragma once

#include "kestrix.h"

#include <cstdint>
#include <vector>

// Face records fed to a port the way an analysis thread does: calls of `perCall` records that
// take turns between two halves of 2 x perCall tracked faces, each call one frame later, so the
// port holds 2 x perCall objects whose histories stay full. Prime() fills them before timing.
class FaceInputLoad {
public:
    explicit FaceInputLoad(int perCall);
    FaceInputLoad(const FaceInputLoad&) = delete;
    FaceInputLoad& operator=(const FaceInputLoad&) = delete;

    int perCall() const { return perCall_; }
    int objects() const { return 2 * perCall_; }
    // The next call's envelopes, stamped with its frame number and PTS.
    const std::vector<RV_KX_INTL_OBJECT>& next();
    uint32_t frameNo() const { return frameNo_; }
    int bufferLength() const { return perCall_ * static_cast<int>(sizeof(RV_KX_INTL_OBJECT)); }

private:
    int perCall_;
    std::vector<RV_KX_OBJECT_FACE> payloads_;
    std::vector<RV_KX_INTL_OBJECT> halves_[2];
    uint32_t frameNo_ = 0;
};

// A port fed by a FaceInputLoad through KX_InputCommonData.
class InputPort {
public:
    InputPort(int port, FaceInputLoad& load);
    ~InputPort();
    InputPort(const InputPort&) = delete;
    InputPort& operator=(const InputPort&) = delete;

    bool ok() const { return open_; }
    void inputNext();

private:
    int port_;
    FaceInputLoad& load_;
    bool open_;
};

// The least any store must do per record: one allocation of envelope and payload together and
// one copy into it, and the release of the entry it replaces in histories of the same length.
class CopyFloor {
public:
    explicit CopyFloor(FaceInputLoad& load);
    ~CopyFloor();
    CopyFloor(const CopyFloor&) = delete;
    CopyFloor& operator=(const CopyFloor&) = delete;

    void inputNext();

private:
    FaceInputLoad& load_;
    std::vector<unsigned char*> ring_;
    size_t next_ = 0;
};
