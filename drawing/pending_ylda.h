/*
 * Declares free functions in ylda; HIDMOD and ZOMINP can write to their reference arguments.
 */
#pragma once
namespace ylda {
int IGHID();
int IGFIL();
void HIDMOD(int hidden, int filled, int colour, int& mode, int& style);
void BGNHID(int hidden);
void ENDHID(int device, int hidden);
void ZOMINP(int mode, int& ierr);
void ZOMFRM();
}
