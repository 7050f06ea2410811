      * Reads lines of -au -g through a copybook written by morvad -g
      * -cobol (segments.cpy): context fields, shown under the names of
      * their -layout rows (CTX-Eee-C01), and value fields.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. READER.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SEGMENTS ASSIGN TO "lines.txt"
               ORGANIZATION IS LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD SEGMENTS.
           COPY "segments.cpy".
       WORKING-STORAGE SECTION.
       01 LINE-NO PIC 9(4) VALUE 0.
       01 DONE PIC X VALUE "N".
       PROCEDURE DIVISION.
           OPEN INPUT SEGMENTS
           PERFORM UNTIL DONE = "Y"
               READ SEGMENTS
                   AT END MOVE "Y" TO DONE
                   NOT AT END PERFORM SHOW-LINE
               END-READ
           END-PERFORM
           CLOSE SEGMENTS
           STOP RUN.
       SHOW-LINE.
           ADD 1 TO LINE-NO
           EVALUATE TRUE
           WHEN NAD-TAG = "NAD"
               DISPLAY LINE-NO " CTX-E03-C01 [" NAD-STATE "]"
               DISPLAY LINE-NO " CTX-E05-C01 [" NAD-DEPTH "]"
               DISPLAY LINE-NO " CTX-E06-C01 [" NAD-LEVEL(1) "]"
               DISPLAY LINE-NO " NAD-E01-C01 [" NAD-E01-C01 "]"
           WHEN LIN-TAG = "LIN"
               DISPLAY LINE-NO " CTX-E01-C01 [" LIN-MSG "]"
               DISPLAY LINE-NO " CTX-E04-C01 [" LIN-ENTRY "]"
               DISPLAY LINE-NO " CTX-E06-C01 [" LIN-LEVEL(1) "]"
               DISPLAY LINE-NO " LIN-E01-C01 [" LIN-E01-C01 "]"
           WHEN QTY-TAG = "QTY"
               DISPLAY LINE-NO " CTX-E01-C01 [" QTY-MSG "]"
               DISPLAY LINE-NO " CTX-E02-C01 [" QTY-SEG "]"
               DISPLAY LINE-NO " CTX-E06-C01 [" QTY-LEVEL(1) "]"
               DISPLAY LINE-NO " CTX-E07-C01 [" QTY-LEVEL(2) "]"
               DISPLAY LINE-NO " QTY-E01-C02 [" QTY-E01-C02 "]"
           END-EVALUATE.
