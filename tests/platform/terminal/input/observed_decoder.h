// The input decoder with every event it reports kept where a test reads
// it: the records appended to the vector of the poll that made them, the
// answers and signal requests kept as flags and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/terminal/input/input_decoder.h"

// Runs an input decoder and turns its callbacks into state a test can inspect. The constructor
// registers captureless lambdas that find this object again through the context pointer, so the
// object has to stay at one address and copying is deleted. Decode lends the caller's vector to
// the record callback for a single call, while flags and counts build up over the object's life.
class ObservedDecoder {
public:
    ObservedDecoder() {
        InputEvents events;
        events.context = this;
        events.record = [](void* self, const INPUT_RECORD& record) {
            static_cast<ObservedDecoder*>(self)->out->push_back(record);
        };
        events.deviceAnswer = [](void* self) { static_cast<ObservedDecoder*>(self)->deviceAnswered = true; };
        events.keyboardFlags = [](void* self, int) { static_cast<ObservedDecoder*>(self)->kittyAnswered = true; };
        events.cursorRow = [](void* self, int row) { static_cast<ObservedDecoder*>(self)->reportedRow = row; };
        events.signalRequest = [](void* self, InputSignal signal) {
            ObservedDecoder& observed = *static_cast<ObservedDecoder*>(self);
            // The conditional yields the counter itself, so the increment lands in the member. A
            // signal that is neither Interrupt nor Quit counts as a suspend request.
            ++(signal == InputSignal::Interrupt ? observed.interruptRequests
               : signal == InputSignal::Quit    ? observed.quitRequests
                                                : observed.suspendRequests);
        };
        decoder.SetEvents(events);
    }
    ObservedDecoder(const ObservedDecoder&) = delete;
    ObservedDecoder& operator=(const ObservedDecoder&) = delete;

    void Decode(const char* bytes, std::size_t count, std::int64_t nowNs, std::vector<INPUT_RECORD>& records,
                const std::vector<ArrivalRun>* arrivals = nullptr) {
        // Set only for this call: the record callback dereferences it unchecked, so records may
        // arrive only while Decode runs.
        out = &records;
        decoder.Decode(bytes, count, nowNs, arrivals);
        out = nullptr;
    }
    // Resets the decoder alone; the flags, counts and reported row keep their values.
    void Reset() { decoder.Reset(); }
    bool HasPartial() const { return decoder.HasPartial(); }
    void SetEveryKey(bool every) { decoder.SetEveryKey(every); }
    void SetExactKeys(bool exact) { decoder.SetExactKeys(exact); }
    void SetSuspendByte(int byte) { decoder.SetSuspendByte(byte); }

    bool deviceAnswered = false;
    bool kittyAnswered = false;
    int reportedRow = -1;
    int interruptRequests = 0;
    int quitRequests = 0;
    int suspendRequests = 0;

private:
    InputDecoder decoder;
    std::vector<INPUT_RECORD>* out = nullptr;
};
