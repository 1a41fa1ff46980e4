#pragma once

// The multicast datagram library of the LAN printer search: one UDP socket per process, joined
// to one group; every datagram sent carries the 15-byte signature "Kitchen Printer" in front.
// Plain C ABI so that any host can bind the names at run time.

#ifdef __cplusplus
extern "C" {
#endif

#define MC_SIGNATURE "Kitchen Printer"
#define MC_SIGNATURE_LENGTH 15
#define MC_DATAGRAM_SIZE 2048
#define MC_DATA_SIZE (MC_DATAGRAM_SIZE - MC_SIGNATURE_LENGTH)

// Joins 224.3.0.1, port 5050. 0 when joined, -1 on any failure.
int MC_Open(void);
// Joins the group at `address` (dotted IPv4 text) and `port`. 0 when joined, -1 on any failure.
int MC_OpenCustom(const char* address, unsigned short port);
// Leaves the group and frees the socket. 0, or -1 when shutting down or closing fails.
int MC_Close(void);
// Sends the signature and `length` bytes of `data` (low 16 bits of `length`, at most 2033
// bytes) as one datagram to the group. 0 when handed to the network, -1 on failure.
int MC_Send(const void* data, int length);
// Sends `length` bytes (low 16 bits, at most 2048) of `buffer` as they are. 0 or -1.
int MC_SendCustom(const void* buffer, int length);
// Takes one waiting datagram off the queue without waiting. With the signature: copies what
// follows it into `buffer` (room for 2033 bytes) and returns its length. 0 when nothing was
// waiting or the datagram did not carry the signature; -1 on a receive error.
int MC_Recv(void* buffer);
// Takes one waiting datagram off the queue without waiting and copies it whole into `buffer`
// (room for 2048 bytes): its length, 0 when nothing was waiting (or it was empty), -1 on error.
int MC_RecvCustom(void* buffer);
// The same as MC_Send and MC_Recv, under the names older hosts bind.
int MC_Send_VB(const void* data, int length);
int MC_Recv_VB(void* buffer);

#ifdef __cplusplus
}
#endif
