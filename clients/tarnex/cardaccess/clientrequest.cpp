/*
 * Turns typed requests to the client drivers into little-endian packets, sends them through Card
 * Services and reads the answers back out of the same bytes. A typed request encodes itself into a
 * ClientRequest, one of the send functions passes its buffer to CallCardServices, and the matching
 * Decode picks fields from that buffer. Request and reply therefore share offsets, and decoding
 * makes sense only after a send that returned 0. The OrStop forms enforce this by ending the run
 * on other codes.
 */
#include "cardaccess/clientrequest.h"

#include "cardaccess/cardservices.h"
#include "cardlibs/kelva.h"
#include "host/littleendian.h"

// The length is capped before anything is written, because Put16 and Put8 check their field
// against length_. The capped value also goes out at offset 0, so the packet states at most the
// 140 bytes it holds: a length of 200 is sent as 140.
ClientRequest::ClientRequest(uint8_t subfunction, uint16_t length)
    : length_(length > MAX_LENGTH ? MAX_LENGTH : length) {
  Put16(0, length_);
  Put8(SUBFUNCTION_OFFSET, subfunction);
}

bool ClientRequest::Fits(uint16_t offset, uint16_t size) const {
  // With a length of 12, two bytes at offset 10 end exactly at 12 and fit, while at offset 11 they
  // would need 13 and are refused. The 32-bit sum keeps a large offset from wrapping to a small
  // one.
  return static_cast<uint32_t>(offset) + size <= length_;
}

void ClientRequest::Put8(uint16_t offset, uint8_t value) {
  if (Fits(offset, 1)) bytes_[offset] = value;
}

void ClientRequest::Put16(uint16_t offset, uint16_t value) {
  if (Fits(offset, 2)) StoreLe16(bytes_ + offset, value);
}

void ClientRequest::Put32(uint16_t offset, uint32_t value) {
  if (Fits(offset, 4)) StoreLe32(bytes_ + offset, value);
}

uint8_t ClientRequest::Get8(uint16_t offset) const {
  return Fits(offset, 1) ? bytes_[offset] : 0;
}

uint16_t ClientRequest::Get16(uint16_t offset) const {
  return Fits(offset, 2) ? LoadLe16(bytes_ + offset) : 0;
}

uint32_t ClientRequest::Get32(uint16_t offset) const {
  return Fits(offset, 4) ? LoadLe32(bytes_ + offset) : 0;
}

uint32_t SendClientRequest(uint16_t clientHandle, ClientRequest& packet) {
  // CallCardServices takes the handle by address as 32 bits, so a widened local copy is passed and
  // the caller's handle stays as it was.
  uint32_t handle = clientHandle;
  uint32_t pointer = 0;
  return CallCardServices(CS_GET_CLIENT_INFO, &handle, &pointer, packet.Length(), packet.Bytes());
}

uint32_t SendClientRequest(const char* clientName, ClientRequest& packet) {
  return SendClientRequest(GetClientHandle(clientName), packet);
}

void SendClientRequestOrStop(uint16_t clientHandle, ClientRequest& packet, uint16_t socket,
                             const char* failure) {
  ReportRequestError(SendClientRequest(clientHandle, packet), socket, failure);
}

void SendClientRequestOrStop(const char* clientName, ClientRequest& packet, uint16_t socket,
                             const char* failure) {
  ReportRequestError(SendClientRequest(clientName, packet), socket, failure);
}

ClientRequest DriveAllocationRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, socket);
  return packet;
}

DriveAllocationReply DriveAllocationReply::Decode(const ClientRequest& packet) {
  DriveAllocationReply reply;
  reply.allocated = packet.Get8(10);
  reply.letter = packet.Get8(12);
  return reply;
}

ClientRequest DriveGeometryRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, socket);
  return packet;
}

DriveGeometryReply DriveGeometryReply::Decode(const ClientRequest& packet) {
  DriveGeometryReply reply;
  reply.indicator = packet.Get16(8);
  reply.factors[0] = packet.Get16(10);
  reply.factors[1] = packet.Get16(12);
  reply.factors[2] = packet.Get16(14);
  return reply;
}

ClientRequest DriveFlagRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, driveIndex);
  packet.Put8(8, value);
  return packet;
}

// The answer lies at offset 8, where the request put its own value, so after a failed send this
// could return just what was asked for.
DriveFlagReply DriveFlagReply::Decode(const ClientRequest& packet) {
  DriveFlagReply reply;
  reply.value = packet.Get8(8);
  return reply;
}

ClientRequest IdentifyRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, socket);
  return packet;
}

IdentifyReply IdentifyReply::Decode(const ClientRequest& packet) {
  IdentifyReply reply;
  reply.status = packet.Get16(8);
  reply.mediaType = packet.Get16(10);
  for (uint16_t i = 0; i < DATA_SIZE; ++i) reply.data[i] = packet.Get8(12 + i);
  return reply;
}

IdentifyReply ReadCardIdentify(uint16_t socket) {
  ClientRequest packet = IdentifyRequest{socket}.Encode();
  SendClientRequestOrStop(TARNEX_CLIENT, packet, socket, "Can't get Identify Card information.\n");
  return IdentifyReply::Decode(packet);
}

ClientRequest ReadVerifyRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, enable);
  return packet;
}

ClientRequest FtlSupportRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, on);
  return packet;
}

ClientRequest CardSizeRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put16(6, socket);
  packet.Put32(8, 0);
  return packet;
}

CardSizeReply CardSizeReply::Decode(const ClientRequest& packet) {
  CardSizeReply reply;
  reply.sizeValid = packet.Get16(12);
  reply.cardSize = packet.Get32(14);
  return reply;
}

ClientRequest SetPrivateFlagRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  // The index takes four bytes here, which puts the switch at offset 10, the same place where the
  // query's reply carries its state.
  packet.Put32(6, index);
  packet.Put16(10, on);
  return packet;
}

ClientRequest QueryPrivateFlagRequest::Encode() const {
  ClientRequest packet(CODE, LENGTH);
  packet.Put32(6, index);
  return packet;
}

QueryPrivateFlagReply QueryPrivateFlagReply::Decode(const ClientRequest& packet) {
  QueryPrivateFlagReply reply;
  reply.state = packet.Get16(10);
  return reply;
}
