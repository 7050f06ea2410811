      * Reads lines of the uncompressed form through a copybook written
      * by morvad -cobol (segments.cpy) and shows chosen fields, one a
      * line: the line number, the field's name, its value in brackets.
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
           WHEN UNB-TAG = "UNB"
               DISPLAY LINE-NO " UNB-E02-C01 [" UNB-E02-C01 "]"
               DISPLAY LINE-NO " UNB-E05-C01 [" UNB-E05-C01 "]"
           WHEN UNH-TAG = "UNH"
               DISPLAY LINE-NO " UNH-E01-C01 [" UNH-E01-C01 "]"
               DISPLAY LINE-NO " UNH-E02-C03 [" UNH-E02-C03 "]"
           WHEN BGM-TAG = "BGM"
               DISPLAY LINE-NO " BGM-E01-C01 [" BGM-E01-C01 "]"
               DISPLAY LINE-NO " BGM-E02-C01 [" BGM-E02-C01 "]"
           WHEN DTM-TAG = "DTM"
               DISPLAY LINE-NO " DTM-E01-C01 [" DTM-E01-C01 "]"
               DISPLAY LINE-NO " DTM-E01-C02 [" DTM-E01-C02 "]"
           WHEN FTX-TAG = "FTX"
               DISPLAY LINE-NO " FTX-E04-C01 [" FTX-E04-C01 "]"
               DISPLAY LINE-NO " FTX-E04-C02 [" FTX-E04-C02 "]"
           WHEN RFF-TAG = "RFF"
               DISPLAY LINE-NO " RFF-E01-C02 [" RFF-E01-C02 "]"
           WHEN NAD-TAG = "NAD"
               DISPLAY LINE-NO " NAD-E01-C01 [" NAD-E01-C01 "]"
               DISPLAY LINE-NO " NAD-E02-C01 [" NAD-E02-C01 "]"
               DISPLAY LINE-NO " NAD-E02-C03 [" NAD-E02-C03 "]"
           WHEN CUX-TAG = "CUX"
               DISPLAY LINE-NO " CUX-E01-C02 [" CUX-E01-C02 "]"
           WHEN LIN-TAG = "LIN"
               DISPLAY LINE-NO " LIN-E01-C01 [" LIN-E01-C01 "]"
               DISPLAY LINE-NO " LIN-E03-C01 [" LIN-E03-C01 "]"
           WHEN QTY-TAG = "QTY"
               DISPLAY LINE-NO " QTY-E01-C02 [" QTY-E01-C02 "]"
               DISPLAY LINE-NO " QTY-E01-C03 [" QTY-E01-C03 "]"
           WHEN PRI-TAG = "PRI"
               DISPLAY LINE-NO " PRI-E01-C02 [" PRI-E01-C02 "]"
           WHEN MOA-TAG = "MOA"
               DISPLAY LINE-NO " MOA-E01-C02 [" MOA-E01-C02 "]"
           WHEN CNT-TAG = "CNT"
               DISPLAY LINE-NO " CNT-E01-C02 [" CNT-E01-C02 "]"
           WHEN UNT-TAG = "UNT"
               DISPLAY LINE-NO " UNT-E01-C01 [" UNT-E01-C01 "]"
               DISPLAY LINE-NO " UNT-E02-C01 [" UNT-E02-C01 "]"
           WHEN UNZ-TAG = "UNZ"
               DISPLAY LINE-NO " UNZ-E01-C01 [" UNZ-E01-C01 "]"
               DISPLAY LINE-NO " UNZ-E02-C01 [" UNZ-E02-C01 "]"
           END-EVALUATE.
