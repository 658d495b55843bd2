// Private requests to the client drivers (their codes and lengths: cardlibs). Each
// subfunction has a typed request that encodes into a packet of its exact length and,
// where the client answers, a typed reply decoded from that packet.
#pragma once

#include <cstdint>

#include "cardlibs/driverrequests.h"

class ClientRequest {
 public:
  static constexpr uint16_t MAX_LENGTH = 140;
  static constexpr uint16_t SUBFUNCTION_OFFSET = REQUEST_SUBFUNCTION_OFFSET;

  // A zeroed packet with MaxLen and the subfunction code filled in.
  ClientRequest(uint8_t subfunction, uint16_t length);

  uint16_t Length() const { return length_; }
  uint8_t Subfunction() const { return bytes_[SUBFUNCTION_OFFSET]; }
  uint8_t* Bytes() { return bytes_; }
  const uint8_t* Bytes() const { return bytes_; }

  // Fields that would reach past the packet's length are neither written nor read (0).
  void Put8(uint16_t offset, uint8_t value);
  void Put16(uint16_t offset, uint16_t value);
  void Put32(uint16_t offset, uint32_t value);
  uint8_t Get8(uint16_t offset) const;
  uint16_t Get16(uint16_t offset) const;
  uint32_t Get32(uint16_t offset) const;

 private:
  bool Fits(uint16_t offset, uint16_t size) const;

  uint8_t bytes_[MAX_LENGTH] = {};
  uint16_t length_;
};

// Sends the packet with GetClientInfo to the client holding the handle; returns the Card
// Services return code. The reply in the packet is valid only when the code is 0.
uint32_t SendClientRequest(uint16_t clientHandle, ClientRequest& packet);
// The same after looking up the client's handle (GetClientHandle ends the run when the
// client is missing).
uint32_t SendClientRequest(const char* clientName, ClientRequest& packet);
// Sends the packet; a failure ends the run with the error for the socket (`failure`: the
// text shown for a code without a message of its own; null for none).
void SendClientRequestOrStop(uint16_t clientHandle, ClientRequest& packet, uint16_t socket,
                             const char* failure);
void SendClientRequestOrStop(const char* clientName, ClientRequest& packet, uint16_t socket,
                             const char* failure);

// 0xA1, TARNEX: which drive letter sits on a socket.
struct DriveAllocationRequest {
  static constexpr uint8_t CODE = DRIVE_ALLOCATION_REQUEST;
  static constexpr uint16_t LENGTH = DRIVE_ALLOCATION_LENGTH;
  uint16_t socket = 0;
  ClientRequest Encode() const;
};
struct DriveAllocationReply {
  uint8_t allocated = 0;  // non-zero = a drive letter is allocated
  uint8_t letter = 0;     // ASCII upper case
  static DriveAllocationReply Decode(const ClientRequest& packet);
};

// 0xA7, TARNEX: the drive's geometry; capacity = product of the factors x 512.
struct DriveGeometryRequest {
  static constexpr uint8_t CODE = DRIVE_GEOMETRY_REQUEST;
  static constexpr uint16_t LENGTH = DRIVE_GEOMETRY_LENGTH;
  uint16_t socket = 0;
  ClientRequest Encode() const;
};
struct DriveGeometryReply {
  uint16_t indicator = 0;
  uint16_t factors[3] = {};
  static DriveGeometryReply Decode(const ClientRequest& packet);
};

// 0xAA, TARNEX: one flag byte of a drive, answered with the value now stored.
struct DriveFlagRequest {
  static constexpr uint8_t CODE = DRIVE_FLAG_REQUEST;
  static constexpr uint16_t LENGTH = DRIVE_FLAG_LENGTH;
  uint16_t driveIndex = 0;  // drive number - 1
  uint8_t value = 0;
  ClientRequest Encode() const;
};
struct DriveFlagReply {
  uint8_t value = 0;
  static DriveFlagReply Decode(const ClientRequest& packet);
};

// 0xAB, TARNEX or BRENNIK: the card's identify data.
struct IdentifyRequest {
  static constexpr uint8_t CODE = IDENTIFY_REQUEST;
  static constexpr uint16_t LENGTH = IDENTIFY_LENGTH;
  uint16_t socket = 0;
  ClientRequest Encode() const;
};
struct IdentifyReply {
  static constexpr uint16_t DATA_SIZE = IDENTIFY_DATA_SIZE;
  static constexpr uint16_t DEFER_TO_FLASH_CLIENT = 0xFFF8;
  static constexpr uint16_t DEFER_TO_FLASH_CLIENT_TOO = 0xFFF9;
  uint16_t status = 0;  // 0 = ok
  uint16_t mediaType = 0;
  uint8_t data[DATA_SIZE] = {};
  static IdentifyReply Decode(const ClientRequest& packet);
};
// Asks TARNEX for the identify data of the card in the socket; a refused request reports
// its error and ends the run.
IdentifyReply ReadCardIdentify(uint16_t socket);

// 0xB1, MIRVA: read-verify scanning during formatting.
struct ReadVerifyRequest {
  static constexpr uint8_t CODE = READ_VERIFY_REQUEST;
  static constexpr uint16_t LENGTH = READ_VERIFY_LENGTH;
  uint16_t enable = 0;
  ClientRequest Encode() const;
};

// 0xBA, BRENNIK: FTL support.
struct FtlSupportRequest {
  static constexpr uint8_t CODE = FTL_SUPPORT_REQUEST;
  static constexpr uint16_t LENGTH = FTL_SUPPORT_LENGTH;
  uint16_t on = 0;
  ClientRequest Encode() const;
};

// 0xBB, BRENNIK: the size of the card in a socket.
struct CardSizeRequest {
  static constexpr uint8_t CODE = CARD_SIZE_REQUEST;
  static constexpr uint16_t LENGTH = CARD_SIZE_LENGTH;
  uint16_t socket = 0;
  ClientRequest Encode() const;
};
struct CardSizeReply {
  uint16_t sizeValid = 0;  // non-zero = cardSize holds the size
  uint32_t cardSize = 0;   // bytes
  static CardSizeReply Decode(const ClientRequest& packet);
};

// 0xC1, BRENNIK: switches one private flag.
struct SetPrivateFlagRequest {
  static constexpr uint8_t CODE = SET_PRIVATE_FLAG_REQUEST;
  static constexpr uint16_t LENGTH = SET_PRIVATE_FLAG_LENGTH;
  uint32_t index = 0;
  uint16_t on = 0;
  ClientRequest Encode() const;
};

// 0xC2, BRENNIK: the state of one private flag.
struct QueryPrivateFlagRequest {
  static constexpr uint8_t CODE = QUERY_PRIVATE_FLAG_REQUEST;
  static constexpr uint16_t LENGTH = QUERY_PRIVATE_FLAG_LENGTH;
  uint32_t index = 0;
  ClientRequest Encode() const;
};
struct QueryPrivateFlagReply {
  uint16_t state = 0;  // non-zero = on
  static QueryPrivateFlagReply Decode(const ClientRequest& packet);
};
